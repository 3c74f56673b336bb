// What a request costs the server before the network: a price page, a
// materials page and a search made by a page thread (catalogue read-only,
// page in memory), the compression of a page for a client that takes gzip,
// and the tree page of "/". On the sample catalogue (scale 1, as the cd
// target builds it) made in a temporary folder.
//
//   server_bench [benchmark flags]
#include <server/catalogworker.h>
#include <server/gzip.h>
#include <server/shellpage.h>
#include <server/treeindex.h>

#include <qelmcat/samplebuilder.h>
#include <viewer/catalog.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using qelm::server::CatalogWorker;

fs::path& sampleFolder() {
    static fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "server-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        qelm::qelmcat::buildSample(pattern, 1);
        return fs::path(pattern);
    }();
    return folder;
}

CatalogWorker& worker() {
    static CatalogWorker worker(sampleFolder() / qelm::viewer::kCatalogFile);
    return worker;
}

void page(benchmark::State& state, const std::string& address) {
    CatalogWorker& w = worker();
    std::size_t bytes = 0;
    for (auto _ : state) {
        qelm::server::CatalogAnswer answer = w.navigate(address);
        bytes = answer.page.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PricePage(benchmark::State& state) {
    page(state, "/*010100");
}
void BM_MaterialsLevel3(benchmark::State& state) {
    page(state, "/tm.html?M010101000?n=3");
}
void BM_ServiceSearchWords(benchmark::State& state) {
    page(state, "/sm.html?desc_servico=funda%E7%F5es&botao_buscar2=buscar");
}
void BM_MaterialsSearchWords(benchmark::State& state) {
    page(state, "/tm.html?busca_codigo=&busca_desc=cimento&selecao=preco&Submit=buscar");
}

void BM_GzipPricePage(benchmark::State& state) {
    const std::string bytes = worker().navigate("/*010100").page;
    for (auto _ : state)
        benchmark::DoNotOptimize(qelm::server::gzipCompress(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_TreePage(benchmark::State& state) {
    qelm::server::TreeIndex tree(worker().treeMenu());
    qelm::server::ShellPage shell(tree, "Catálogo");
    const std::size_t folder = tree.find("vol3101");
    for (auto _ : state)
        benchmark::DoNotOptimize(shell.render(folder));
    state.counters["nodes"] = static_cast<double>(tree.size());
}

BENCHMARK(BM_PricePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaterialsLevel3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServiceSearchWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaterialsSearchWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GzipPricePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(sampleFolder(), ignored);
    return 0;
}
