// How fast each of the machine's processors runs while a benchmark loads it. On a virtual
// machine a processor the host shares with others runs slower, and the guest sees nothing
// of it: its processor time goes on counting whole, the idle time stays at 0 %. A
// count of workstations that keeps every processor busy gets what the host gives, one
// that leaves them idle half the time hardly feels it, so beside such figures this probe
// says what the host gave.
//
// One thread a processor, bound to it and of the real-time class, so that it runs the
// moment it wakes, ahead of the benchmark's processes: every few seconds each runs the same
// fixed work and writes its time. Under the real-time class the time is the processor's
// own speed, not the load's share of it; without it (not root) the probe says so and
// exits 2. Runs until killed; writes "unix-ms processor ns" lines to stdout, flushed.
//   speed_probe [--every SECONDS] [--work MILLIONS]   (defaults 5 and 20: about 8 ms)
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex outLock;

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The fixed work: a dependent chain the compiler cannot fold away.
unsigned long work(unsigned long iterations)
{
    volatile unsigned long x = 0;
    for (unsigned long i = 0; i < iterations; ++i)
        x = x + i * i;
    return x;
}

bool bindAndRaise(int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0)
        return false;
    sched_param p{};
    p.sched_priority = sched_get_priority_min(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int everySeconds = 5;
    unsigned long millions = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--every") == 0)
            everySeconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--work") == 0)
            millions = std::strtoul(argv[i + 1], nullptr, 10);
    }
    if (everySeconds < 1 || millions < 1) {
        std::fprintf(stderr, "speed_probe: --every and --work want positive numbers\n");
        return 1;
    }
    std::vector<int> processors;
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0)
        return 1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &mine))
            processors.push_back(c);
    {
        // Without the real-time class the times would measure the load, not the processor.
        sched_param p{};
        p.sched_priority = sched_get_priority_min(SCHED_FIFO);
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) != 0) {
            std::fprintf(stderr, "speed_probe: the real-time class is refused (not root)\n");
            return 2;
        }
    }
    const unsigned long iterations = millions * 1000000UL;
    std::vector<std::thread> threads;
    for (int c : processors)
        threads.emplace_back([c, iterations, everySeconds] {
            if (!bindAndRaise(c))
                return;
            for (;;) {
                const auto a = std::chrono::steady_clock::now();
                work(iterations);
                const auto ns =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - a).count();
                {
                    std::lock_guard<std::mutex> g(outLock);
                    std::printf("%lld %d %lld\n", nowMs(), c, static_cast<long long>(ns));
                    std::fflush(stdout);
                }
                std::this_thread::sleep_for(std::chrono::seconds(everySeconds));
            }
        });
    for (auto& t : threads)
        t.join();
    return 0;
}
