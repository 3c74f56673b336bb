TEST(X, Y) {}
