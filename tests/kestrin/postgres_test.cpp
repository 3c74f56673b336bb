// The unattended batch over the authoring database on a real PostgreSQL
// server, started on loopback for the test run.

#include "kestrine2e.h"

#include <authoring/sampledatabase.h>

namespace kestrintest {
namespace {

class KestrinPostgres : public KestrinClientTest {};

// The batch runs in this one test only: its database is always "orvet", one for the whole server.
TEST_F(KestrinPostgres, UnattendedBatchOverPostgres) {
    const std::string server = qelm::authoring::TestPostgresServer();
    if (server.empty())
        GTEST_SKIP() << "No test PostgreSQL server: PostgreSQL is not installed "
                        "(pg-test-server.sh found no /usr/lib/postgresql/*/bin)";
    const SampleBatch sample = makeSample(server);
    expectSampleConverted(server, sample, qelmcom({"ConvertToPDFBatch"}));
}

TEST_F(KestrinPostgres, WrongPasswordEndsTheRunQuietly) {
    const std::string server = qelm::authoring::TestPostgresServer();
    if (server.empty())
        GTEST_SKIP() << "No test PostgreSQL server: PostgreSQL is not installed";
    setSetting("DefaultSQLServer", server);
    setSetting("PDFConvertPassword", "not-the-password");
    const ProgramRun run = qelmcom({"ConvertToPDFBatch"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Aguarde, iniciando processo de conversão.\n\n");
    EXPECT_NE(run.err.find("18456"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not-the-password"), std::string::npos) << "the password is never shown";
}

} // namespace
} // namespace kestrintest
