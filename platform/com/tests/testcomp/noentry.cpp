// A library that says it registers itself but has no DllRegisterServer.

extern "C" {
__attribute__((visibility("default"))) extern const char OLESelfRegister[];
const char OLESelfRegister[] = "OLESelfRegister";
}
