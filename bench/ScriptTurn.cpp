// Round trips of the turn between the main thread and the script thread, side by side:
//   CallScriptEmptyFunction  the host's marshalled call of a script function that does nothing
//   ConditionPingPong        two threads handing a turn back and forth with a mutex and condition
//                            variables, nothing else: the cost of the hand-over itself
//   SleepPollHandOver        the same hand-over built on a plain lock and a flag polled with a 1 ms
//                            sleep, the design the host replaces
// Compare items_per_second (round trips per second) within one run.
#include "app/LeakSuppressions.h"
#include "script/ScriptHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <Python.h>
#include <benchmark/benchmark.h>

namespace {

qm::ScriptHost& benchHost() {
    static qm::ScriptHost* host = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        std::ofstream(folder + "/init.py") << "def Handle_Error(tb):\n"
                                              "    return ''\n"
                                              "def Nothing():\n"
                                              "    pass\n";
        qm::ScriptHostOptions options;
        options.gameDir = folder;
        options.mode = qm::ScriptMode::Python3;
        options.cacheDir = folder + "/cache";
        auto* created = new qm::ScriptHost(options);
        created->ImportModule("init");
        return created;
    }();
    return *host;
}

void CallScriptEmptyFunction(benchmark::State& state) {
    qm::ScriptHost& host = benchHost();
    for (auto _ : state)
        host.CallScript("Nothing");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CallScriptEmptyFunction)->UseRealTime();

void ConditionPingPong(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable mainWake;
    std::condition_variable partnerWake;
    bool partnersTurn = false;
    bool stop = false;
    std::thread partner([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            partnerWake.wait(lock, [&] { return partnersTurn; });
            if (stop)
                return;
            partnersTurn = false;
            mainWake.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        partnersTurn = true;
        partnerWake.notify_one();
        mainWake.wait(lock, [&] { return !partnersTurn; });
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        partnersTurn = true;
    }
    partnerWake.notify_one();
    partner.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConditionPingPong)->UseRealTime();

void SleepPollHandOver(benchmark::State& state) {
    std::mutex turnLock;
    std::atomic<bool> turnTaken{false};
    std::atomic<bool> stop{false};
    turnLock.lock();
    std::thread worker([&] {
        while (!stop) {
            turnLock.lock();
            turnTaken = true;
            turnLock.unlock();
        }
    });
    for (auto _ : state) {
        turnTaken = false;
        turnLock.unlock();
        while (!turnTaken)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        turnLock.lock();
    }
    stop = true;
    turnLock.unlock();
    worker.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SleepPollHandOver)->UseRealTime()->Iterations(300);

} // namespace

BENCHMARK_MAIN();
