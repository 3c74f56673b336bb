// The server's error pages as a reader sees them: Portuguese, titled, saying
// what to do, with the way back to the catalogue's start.
#include <server/reply.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ErrorPageCase {
    int status;
    const char* title;
    const char* advice; // the step the page tells the reader to take
};

const ErrorPageCase kErrorPages[] = {
    {400, "Pedido inválido", "Volte ao início"},
    {404, "Página não encontrada", "procure a página pelo menu ou pela pesquisa"},
    {405, "Pedido não atendido", "só atende pedidos de leitura"},
    {414, "Endereço longo demais", "pesquisa com menos palavras"},
    {416, "Intervalo inválido", "Abra o documento de novo"},
    {500, "Erro no catálogo", "Tente de novo em instantes"},
    {503, "Servidor ocupado", "Tente de novo em instantes"},
};

class ErrorPageTest : public ::testing::TestWithParam<ErrorPageCase> {};

TEST_P(ErrorPageTest, IsPortugueseAndSaysWhatToDo) {
    const qelm::server::Reply reply = qelm::server::errorReply(GetParam().status);
    EXPECT_EQ(reply.status, GetParam().status);
    EXPECT_NE(reply.body.find("<html lang=\"pt-BR\">"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find(std::to_string(GetParam().status) + " " + GetParam().title), std::string::npos)
        << reply.body;
    EXPECT_NE(reply.body.find(GetParam().advice), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("<a href=\"/\" target=\"_top\">Voltar ao início do catálogo</a>"), std::string::npos)
        << reply.body;
}

INSTANTIATE_TEST_SUITE_P(Server, ErrorPageTest, ::testing::ValuesIn(kErrorPages),
                         [](const auto& info) { return std::to_string(info.param.status); });

} // namespace
