// One dispatch over a full table with a single matching entry.
#include "CommandDispatch.h"
#include "FakeBackends.h"
#include "FakeDesktop.h"

#include <benchmark/benchmark.h>

using namespace qm;

namespace {

// A window host whose hooks do nothing and whose main window handle is 0, so that dispatch touches
// no real window.
struct NoWindows : WindowSetHost {
    void hideForVoice() override {}
    void showMainWindow() override {}
    NativeHandle mainWindowHandle() override { return 0; }
};

void BM_DispatchFullTable(benchmark::State& state)
{
    ListBox l1("List1"), l2("List2"), l3("List3");
    Image image("Image1", {}, "");
    NoWindows windows;
    FakeDesktop desktop;
    FakePlayer player;
    FakeSession session;
    RequestQueue atOnce;
    DispatchContext ctx{{l1, l2, l3}, image, windows, desktop, player, session, atOnce};
    const int n = static_cast<int>(state.range(0));
    // Phrases run from "phrase number 100000" upward, so all n entries are distinct.
    for (int i = 0; i < n; ++i)
        ctx.table.append("phrase number " + std::to_string(100000 + i), "String holder", "Play");
    // The one phrase heard is the last entry, so a match found by scanning from the front must
    // pass every other entry first.
    const std::string last = ctx.table.phrase(n - 1);
    for (auto _ : state)
        DirectSR1_PhraseFinish(ctx, 0, 0, 0, 0, 0, last, "", 0);
    // This keeps the codes the player recorded from being dropped as unused.
    benchmark::DoNotOptimize(player.codes.size());
}

} // namespace

BENCHMARK(BM_DispatchFullTable)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
