// Prints what the host spends on the device link and what the main window
// makes of port changes and of many opens, as min / median / max over
// repeated runs, once with the threads free to run on any processor and once
// with all of them pinned to one. Figures, not a test: it is not run by ctest.
// With --editors, the editors' open time instead (EditorOpenBench.cpp).
//
//   velmora-bench [--runs N] [--cpu N] [--unpinned | --pinned] [--list] [section ...]
//   velmora-bench --editors [--runs N] [--only NAME]

#include "BenchSection.h"
#include "EditorOpenBench.h"

#include <QApplication>

#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string cpuList(const cpu_set_t& set)
{
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            ++last;
        if (!list.empty())
            list += ',';
        list += std::to_string(cpu);
        if (last > cpu)
            list += '-' + std::to_string(last);
        cpu = last;
    }
    return list;
}

int firstCpu(const cpu_set_t& set)
{
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            return cpu;
    return 0;
}

// Every thread of the process: the sections' services and port watches that
// run on from an earlier pass move too.
bool setAffinityOfAllThreads(const cpu_set_t& mask)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return sched_setaffinity(0, sizeof mask, &mask) == 0;
    bool ok = true;
    while (const dirent* entry = readdir(tasks)) {
        const pid_t tid = pid_t(std::atoi(entry->d_name));
        if (tid > 0)
            ok = sched_setaffinity(tid, sizeof mask, &mask) == 0 && ok;
    }
    closedir(tasks);
    return ok;
}

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--cpu N] [--unpinned | --pinned] [--list] [section ...]\n"
                 "       %s --editors [--runs N] [--only NAME]\n",
                 program, program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--editors") == 0)
        return runEditorOpenBench(argc, argv);
    // The main window's section needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editors' and the port watch's diagnostic lines would bury the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);

    BenchOptions options;
    bool unpinned = true;
    bool pinned = true;
    int pinCpu = -1;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--cpu" && i + 1 < argc) {
            pinCpu = std::atoi(argv[++i]);
        } else if (arg == "--unpinned") {
            pinned = false;
        } else if (arg == "--pinned") {
            unpinned = false;
        } else if (arg == "--list") {
            for (const BenchSection* section : BenchSection::all())
                std::printf("%-12s %s\n", section->name, section->title);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(argv[0]);
        } else {
            wanted.push_back(arg);
        }
    }

    std::vector<const BenchSection*> sections;
    for (const BenchSection* section : BenchSection::all()) {
        bool take = wanted.empty();
        for (const std::string& name : wanted)
            take = take || name == section->name;
        if (take)
            sections.push_back(section);
    }
    if (sections.empty())
        return usage(argv[0]);

    cpu_set_t free;
    CPU_ZERO(&free);
    if (sched_getaffinity(0, sizeof free, &free) != 0) {
        std::perror("sched_getaffinity");
        return 1;
    }
    if (pinCpu < 0)
        pinCpu = firstCpu(free);

    bool ok = true;
    for (int pass = 0; pass < 2; ++pass) {
        const bool pin = pass == 1;
        if ((pin && !pinned) || (!pin && !unpinned))
            continue;
        // Threads inherit the mask of the thread that starts them, and every
        // section starts its own (MIDI service, simulated controller).
        cpu_set_t mask = free;
        if (pin) {
            CPU_ZERO(&mask);
            CPU_SET(pinCpu, &mask);
        }
        if (!setAffinityOfAllThreads(mask)) {
            std::perror("sched_setaffinity");
            return 1;
        }
        if (pin)
            std::printf("=== PINNED: every thread of the benchmark on CPU %d; %d runs ===\n", pinCpu, options.runs);
        else
            std::printf("=== UNPINNED: threads free to run on CPUs %s; %d runs ===\n", cpuList(free).c_str(),
                        options.runs);
        std::printf("  %-46s %30s\n", "", "min / median / max");
        for (const BenchSection* section : sections) {
            std::printf("[%s] %s\n", section->name, section->title);
            std::fflush(stdout);
            if (!section->run(options)) {
                std::printf("  FAILED: an operation measured did not do what it should\n");
                ok = false;
            }
            std::fflush(stdout);
        }
    }
    setAffinityOfAllThreads(free);
    return ok ? 0 : 1;
}
