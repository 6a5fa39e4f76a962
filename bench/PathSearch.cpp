// The walk mask's path search at its worst, a maze that fills a 200 x 150 quarter grid (an 800 x 600
// level) with the goal at the far end, against a plain breadth-first search over the same grid with
// none of the search's rules: one cost per step, no blockers, a parent per cell and the cells walked
// back, but no costs of 2 and 3, no points, no directions. The ratio is what the rules cost. The same
// pair on open ground is reported beside it.
#include "world/WalkMask.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;
constexpr uint8_t kWall = qm::WalkMask::kWall;

// A perfect maze: rooms on the even cells, walls between them knocked down by a depth-first walk with
// a fixed seed. Every room is reachable by exactly one way, so a search from one corner to the other
// meets every dead end.
std::vector<uint8_t> maze() {
    std::vector<uint8_t> grid(size_t(kWidth) * kHeight, kWall);
    const int32_t rooms = kWidth / 2;
    const int32_t rows = kHeight / 2;
    std::vector<bool> seen(size_t(rooms) * rows, false);
    std::vector<std::array<int32_t, 2>> stack{{0, 0}};
    seen[0] = true;
    grid[0] = 0;
    std::mt19937 random(12345);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        std::array<std::array<int32_t, 2>, 4> next{};
        int32_t count = 0;
        for (const auto& [dx, dy] : {std::array<int32_t, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int32_t nx = x + dx;
            const int32_t ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < rooms && ny < rows && !seen[size_t(ny * rooms + nx)])
                next[size_t(count++)] = {nx, ny};
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const auto [nx, ny] = next[random() % uint32_t(count)];
        seen[size_t(ny * rooms + nx)] = true;
        grid[size_t((y + ny) * kWidth + (x + nx))] = 0; // the wall between
        grid[size_t(2 * ny * kWidth + 2 * nx)] = 0;
        stack.push_back({nx, ny});
    }
    return grid;
}

// The full mask that goes with a quarter grid: every cell as 4 x 4 pixels.
std::vector<uint8_t> fullMask(const std::vector<uint8_t>& grid) {
    std::vector<uint8_t> full(size_t(kWidth) * 4 * kHeight * 4);
    for (int32_t y = 0; y < kHeight * 4; ++y)
        for (int32_t x = 0; x < kWidth * 4; ++x)
            full[size_t(y * kWidth * 4 + x)] = grid[size_t((y / 4) * kWidth + x / 4)];
    return full;
}

// The far corner's room.
constexpr int32_t kGoalX = (kWidth / 2 - 1) * 2;
constexpr int32_t kGoalY = (kHeight / 2 - 1) * 2;

// Open ground: no walls at all, the goal in the far corner. The costs of 2 and 3 queue a cell again
// whenever a diagonal way to it turns out cheaper, which a maze hardly ever allows.
std::vector<uint8_t> openGround() {
    return std::vector<uint8_t>(size_t(kWidth) * kHeight, 0);
}

void pathSearch(benchmark::State& state, const std::vector<uint8_t>& grid) {
    qm::WalkMask mask;
    mask.setPixels(kWidth * 4, kHeight * 4, fullMask(grid), kWidth, kHeight, grid);
    qm::WalkPath path;
    for (auto _ : state) {
        mask.findPath(1, 1, kGoalX * 4 + 1, kGoalY * 4 + 1, path);
        benchmark::DoNotOptimize(path.points.data());
    }
    state.counters["points"] = double(path.length());
}

// The baseline: a queue, one parent per cell, eight neighbours, and the cells walked back by their
// parents.
void plainBreadthFirst(benchmark::State& state, const std::vector<uint8_t>& grid) {
    std::vector<int32_t> parent(grid.size());
    std::vector<int32_t> queue(grid.size());
    std::vector<int32_t> cells;
    cells.reserve(grid.size());
    const int32_t start = 0;
    const int32_t goal = kGoalY * kWidth + kGoalX;
    for (auto _ : state) {
        std::fill(parent.begin(), parent.end(), -1);
        size_t head = 0;
        size_t tail = 0;
        queue[tail++] = start;
        parent[size_t(start)] = start;
        while (head < tail) {
            const int32_t cell = queue[head++];
            if (cell == goal)
                break;
            const int32_t x = cell % kWidth;
            const int32_t y = cell / kWidth;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx;
                    const int32_t ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight)
                        continue;
                    const int32_t next = ny * kWidth + nx;
                    if (grid[size_t(next)] == kWall || parent[size_t(next)] >= 0)
                        continue;
                    parent[size_t(next)] = cell;
                    queue[tail++] = next;
                }
        }
        cells.clear();
        for (int32_t cell = goal; cell != start && parent[size_t(cell)] >= 0; cell = parent[size_t(cell)])
            cells.push_back(cell);
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["cells"] = double(cells.size());
}

void PathSearchMaze(benchmark::State& state) {
    pathSearch(state, maze());
}
BENCHMARK(PathSearchMaze)->Unit(benchmark::kMicrosecond);

void PlainBreadthFirstMaze(benchmark::State& state) {
    plainBreadthFirst(state, maze());
}
BENCHMARK(PlainBreadthFirstMaze)->Unit(benchmark::kMicrosecond);

void PathSearchOpen(benchmark::State& state) {
    pathSearch(state, openGround());
}
BENCHMARK(PathSearchOpen)->Unit(benchmark::kMicrosecond);

void PlainBreadthFirstOpen(benchmark::State& state) {
    plainBreadthFirst(state, openGround());
}
BENCHMARK(PlainBreadthFirstOpen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
