// A Tick, a move and a turn with 200 cells in the well, each including the
// update of the window's images; and a key press until it is drawn.
// Targets: under 1 ms for each step; a key drawn within one frame (16 ms).
#include "core/SinglePlayerView.h"
#include "platform/Keys.h"
#include "tests/support/Support.h"

#include <QWidget>
#include <array>
#include <benchmark/benchmark.h>

namespace {

struct FullWell {
    RandomSource random;
    SinglePlayerGame game{random};
    QWidget form;
    SinglePlayerView view{form, game};
    platform::KeyPreview keys{&form, [this](int& k) { game.FormKeyDown(k); }, [this](int& k) { game.FormKeyUp(k); }};

    FullWell()
    {
        form.setFixedSize(400, 600);
        form.setStyleSheet("background: black;");
        form.show();
        random.fix(1);
        random.script({0, 0});
        game.Button3Click(1, true, 1);
        support::clock().advance(game.Timer1.interval()); // the bar enters in row 0
        // 196 settled cells: rows 4 to 19 with nine cells each, the rest above the well.
        std::vector<Cell> settled;
        uint64_t id = 1000;
        for (int row = 4; row < 20; ++row)
            for (int column = 0; column < 9; ++column)
                settled.push_back({row * 30, column * 30, "Block" + std::to_string(column % 7), true, id++});
        for (int n = 0; settled.size() < 196; ++n)
            settled.push_back({-30 * (1 + n / 10), (n % 10) * 30, "Block1", true, id++});
        game.Cells.insert(game.Cells.begin(), settled.begin(), settled.end());
        view.Sync();
    }
};

void BM_TickWith200Cells(benchmark::State& state)
{
    FullWell w;
    for (auto _ : state) {
        w.game.Tick(); // one row down, or back to the top after three
        if (w.game.PieceBlock(0).Top == 90)
            for (int b = 0; b < 4; ++b)
                w.game.PieceBlock(b).Top = 0;
    }
}
BENCHMARK(BM_TickWith200Cells)->Unit(benchmark::kMicrosecond);

void BM_MoveWith200Cells(benchmark::State& state)
{
    FullWell w;
    int direction = -30;
    for (auto _ : state) {
        w.game.MovePiece(0, direction, true);
        direction = -direction;
    }
}
BENCHMARK(BM_MoveWith200Cells)->Unit(benchmark::kMicrosecond);

void BM_TurnWith200Cells(benchmark::State& state)
{
    FullWell w;
    std::array<Cell, 4> entry;
    for (int b = 0; b < 4; ++b)
        entry[size_t(b)] = w.game.PieceBlock(b);
    int changes = 0;
    auto sync = w.game.OnChanged;
    w.game.OnChanged = [&] {
        ++changes;
        sync();
    };
    for (auto _ : state) {
        w.game.RotatePiece(); // each turn walks the bar down a little: start again above the stack
        for (int b = 0; b < 4; ++b)
            if (w.game.PieceBlock(b).Top >= 90)
                for (int k = 0; k < 4; ++k)
                    w.game.PieceBlock(k) = entry[size_t(k)];
    }
    state.counters["turned"] = double(changes) / double(state.iterations());
}
BENCHMARK(BM_TurnWith200Cells)->Unit(benchmark::kMicrosecond);

void BM_KeyPressUntilDrawn(benchmark::State& state)
{
    FullWell w;
    int key = Qt::Key_Left;
    for (auto _ : state) {
        support::pressKey(w.form, key);
        w.form.repaint(); // painted at once, as the next frame would
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    }
}
BENCHMARK(BM_KeyPressUntilDrawn)->Unit(benchmark::kMillisecond);

} // namespace
