// Load benchmark: times granulux-inspect on a plain and a gzip run against
// three floors measured in the same run: a bare zlib inflate and a bare ISA-L
// inflate of the gzip file, and a bare single-threaded line split with
// std::from_chars of the plain one. Then the same particles and frames as a
// LIGGGHTS dump (ids shuffled in every frame, plain and gzip), against the
// same floors and the loads of our own format. With --scale, a run of
// 1,000,000 particles x 10 frames follows (own format only).
// Each measurement runs in its own process; the best of several runs counts.

#include "InflateFloors.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <isa-l/igzip_lib.h>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    double seconds = 0;
    double peakMB = 0;
};

// Splits lines and converts every number with std::from_chars.
double parseFloor(const std::string& name)
{
    double start = floorNow();
    int fd = ::open(name.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    std::size_t have = 0;
    double sum = 0;
    long numbers = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data() + have, buffer.size() - have);
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
        const char* p = buffer.data();
        const char* end = p + have;
        for (;;) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!lf)
                break;
            for (const char* q = p; q < lf;) {
                while (q < lf && (*q == ' ' || *q == '\t'))
                    ++q;
                if (q == lf)
                    break;
                float v = 0;
                auto r = std::from_chars(q, lf, v);
                q = r.ptr == q ? q + 1 : r.ptr;
                sum += v;
                ++numbers;
            }
            p = lf + 1;
        }
        have = static_cast<std::size_t>(end - p);
        std::memmove(buffer.data(), p, have);
    }
    ::close(fd);
    double t = floorNow() - start;
    std::fprintf(stderr, "%ld %g\n", numbers, sum);
    return t;
}

// Runs fn in a child process; its time comes back through a pipe, its peak
// memory from the kernel's account of the child.
template <typename Fn>
Result inChild(Fn fn)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        double t = fn();
        if (write(fds[1], &t, sizeof t) != sizeof t)
            _exit(1);
        _exit(0);
    }
    ::close(fds[1]);
    Result r;
    if (read(fds[0], &r.seconds, sizeof r.seconds) != sizeof r.seconds)
        r.seconds = -1;
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        r.seconds = -1;
    r.peakMB = usage.ru_maxrss / 1024.0;
    return r;
}

// Runs granulux-inspect on the file and takes the load time it prints.
double inspect(const std::string& tool, const std::string& name)
{
    std::string command = tool + " '" + name + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    char line[512];
    double seconds = -1;
    while (out && std::fgets(line, sizeof line, out))
        if (std::sscanf(line, "Load time: %lf", &seconds) == 1)
            break;
    while (out && std::fgets(line, sizeof line, out)) {}
    if (!out || pclose(out) != 0)
        return -1;
    return seconds;
}

// Best time and highest peak of each measurement. The measurements take
// turns, so a slow spell of the machine hits all of them alike.
std::vector<Result> best(int runs, const std::vector<std::function<double()>>& measures)
{
    std::vector<Result> b(measures.size(), Result{1e30, 0});
    for (int i = 0; i < runs; ++i)
        for (std::size_t m = 0; m < measures.size(); ++m) {
            Result r = inChild(measures[m]);
            if (r.seconds < 0) {
                std::fprintf(stderr, "a measurement failed\n");
                std::exit(1);
            }
            b[m].seconds = std::min(b[m].seconds, r.seconds);
            b[m].peakMB = std::max(b[m].peakMB, r.peakMB);
        }
    return b;
}

// Writes one dump frame: atoms in a shuffled order, each with its id, a
// type and a radius around the columns of our format.
void writeDumpFrame(gzFile out, long long timestep, const std::vector<std::string>& lines, std::mt19937& random)
{
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    std::string text = "ITEM: TIMESTEP\n" + std::to_string(timestep) + "\nITEM: NUMBER OF ATOMS\n" +
        std::to_string(lines.size()) +
        "\nITEM: BOX BOUNDS pp pp ff\n-1 1\n-1 1\n-1 1\n"
        "ITEM: ATOMS id type x y z quatw quati quatj quatk vx vy vz omegax omegay omegaz radius\n";
    for (std::size_t i : order) {
        text += std::to_string(i + 1) + (i % 3 == 0 ? " 2 " : " 1 ") + lines[i] + " 0.005\n";
        if (text.size() > (1 << 22)) {
            gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
            text.clear();
        }
    }
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
}

// The plain run as a dump; "wb1" writes gzip as the generator does, "wT" plain.
void writeDump(const std::string& from, const std::string& to, const char* mode)
{
    FILE* in = std::fopen(from.c_str(), "r");
    gzFile out = gzopen(to.c_str(), mode);
    std::mt19937 random(7);
    std::vector<std::string> lines;
    char line[512];
    long long frame = -1;
    while (in && std::fgets(line, sizeof line, in)) {
        std::string text(line, std::strcspn(line, "\r\n"));
        if (!text.empty() && text[0] == '*') {
            if (frame >= 0)
                writeDumpFrame(out, frame * 1000, lines, random);
            lines.clear();
            ++frame;
        } else if (frame >= 0 && !text.empty()) {
            lines.push_back(text);
        }
    }
    if (frame >= 0)
        writeDumpFrame(out, frame * 1000, lines, random);
    if (in)
        std::fclose(in);
    gzclose(out);
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Generates (once) the run of particles x frames in plain text and gzip,
// and with `dumps` the same as LIGGGHTS dumps; returns the file stem.
std::string makeRun(const std::string& bin, const std::string& dir, int particles, int frames, bool dumps)
{
    std::string gen = bin + "/granulux-gen";
    std::string stem = dir + "/run-" + std::to_string(particles) + "x" + std::to_string(frames);
    std::string plain = stem + ".dat", gz = stem + ".dat.gz";
    std::string size = " -n " + std::to_string(particles) + " -f " + std::to_string(frames) + " --seed 7 ";
    if (!fs::exists(plain))
        run(gen + size + plain);
    if (!fs::exists(gz))
        run(gen + size + gz);
    std::string files = "'" + plain + "' '" + gz + "'";
    if (dumps) {
        std::string dump = stem + ".liggghts", dumpGz = stem + ".liggghts.gz";
        if (!fs::exists(dump))
            writeDump(plain, dump, "wT");
        if (!fs::exists(dumpGz))
            writeDump(plain, dumpGz, "wb1");
        files += " '" + dump + "' '" + dumpGz + "'";
    }
    // Warm the page cache so every measurement reads from memory.
    run("cat " + files + " > /dev/null");
    return stem;
}

void printLoad(const char* what, const Result& r, double floor, const char* floorName, double target)
{
    std::printf("%-34s %8.3f s  %6.2fx %s (target <= %.2f)  peak %.0f MB\n", what, r.seconds, r.seconds / floor,
                floorName, target, r.peakMB);
}

}  // namespace

int main(int argc, char** argv)
{
    int particles = 100000, frames = 20, runs = 5;
    bool scale = false;
    std::string dir = (fs::temp_directory_path() / "granulux-bench").string();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scale")
            scale = true;
        else if (i + 1 >= argc)
            break;
        else if (a == "-n")
            particles = std::atoi(argv[++i]);
        else if (a == "-f")
            frames = std::atoi(argv[++i]);
        else if (a == "--runs")
            runs = std::atoi(argv[++i]);
        else if (a == "--dir")
            dir = argv[++i];
    }
    std::string bin = fs::canonical("/proc/self/exe").parent_path().string();
    std::string tool = bin + "/granulux-inspect";
    fs::create_directories(dir);
    std::string stem = makeRun(bin, dir, particles, frames, true);
    std::string plain = stem + ".dat", gz = stem + ".dat.gz";
    std::string dump = stem + ".liggghts", dumpGz = stem + ".liggghts.gz";

    double textMB = fs::file_size(plain) / 1e6, gzMB = fs::file_size(gz) / 1e6;
    double frameMB = 64.0 * particles * frames / 1e6;
    std::printf("run: %d particles x %d frames; text %.1f MB, gzip %.1f MB; frame data %.1f MB\n", particles, frames,
                textMB, gzMB, frameMB);

    auto results =
        best(runs,
             {[&] { return parseFloor(plain); }, [&] { return inflateFloor(gz); }, [&] { return isalFloor(gz); },
              [&] { return inspect(tool, plain); }, [&] { return inspect(tool, gz); },
              [&] { return inspect(tool, dump); }, [&] { return inspect(tool, dumpGz); }});
    Result fc = results[0], inf = results[1], isal = results[2], lp = results[3], lg = results[4], dp = results[5],
           dg = results[6];

    double memLimit = 1.15 * frameMB + 50;
    std::printf("%-34s %8.3f s\n", "floor: from_chars parse of text", fc.seconds);
    std::printf("%-34s %8.3f s\n", "floor: zlib inflate of gzip", inf.seconds);
    std::printf("%-34s %8.3f s  %6.2fx zlib floor\n", "floor: ISA-L inflate of gzip", isal.seconds,
                isal.seconds / inf.seconds);
    printLoad("plain load (granulux-inspect)", lp, fc.seconds, "parse floor", 0.70);
    printLoad("gzip load (granulux-inspect)", lg, inf.seconds, "zlib floor", 0.75);
    std::printf("%-34s %8s    %6.2fx ISA-L floor, %.2fx parse floor\n", "", "", lg.seconds / isal.seconds,
                lg.seconds / fc.seconds);
    std::printf("%-34s %8.0f MB (%.2fx frame data + 50 MB; target <= 1.15x)\n", "peak memory limit", memLimit,
                (std::max(lp.peakMB, lg.peakMB) - 50) / frameMB);
    std::printf("dump: text %.1f MB, gzip %.1f MB; present flags %.1f MB\n", fs::file_size(dump) / 1e6,
                fs::file_size(dumpGz) / 1e6, 1.0 * particles * frames / 1e6);
    std::printf("%-34s %8.3f s  %6.2fx plain load (target <= 1.50)  %.2fx parse floor  peak %.0f MB\n",
                "plain dump load", dp.seconds, dp.seconds / lp.seconds, dp.seconds / fc.seconds, dp.peakMB);
    std::printf("%-34s %8.3f s  %6.2fx gzip load (target <= 1.50)  %.2fx zlib floor  peak %.0f MB\n", "gzip dump load",
                dg.seconds, dg.seconds / lg.seconds, dg.seconds / inf.seconds, dg.peakMB);
    std::printf("%-34s %8.0f MB (%.2fx frame data + flags + 50 MB; target <= 1.15x)\n", "dump peak memory limit",
                memLimit + particles * frames / 1e6,
                (std::max(dp.peakMB, dg.peakMB) - 50) / (frameMB + particles * frames / 1e6));

    if (scale) {
        // The rate at scale: a million particles, ten frames (640 MB of text).
        const int bigParticles = 1000000, bigFrames = 10;
        std::string big = makeRun(bin, dir, bigParticles, bigFrames, false);
        std::string bigPlain = big + ".dat", bigGz = big + ".dat.gz";
        double bigFrameMB = 64.0 * bigParticles * bigFrames / 1e6;
        std::printf("scale: %d particles x %d frames; text %.1f MB, gzip %.1f MB; frame data %.1f MB\n", bigParticles,
                    bigFrames, fs::file_size(bigPlain) / 1e6, fs::file_size(bigGz) / 1e6, bigFrameMB);
        auto r = best(std::max(1, std::min(runs, 3)),
                      {[&] { return parseFloor(bigPlain); }, [&] { return inflateFloor(bigGz); },
                       [&] { return isalFloor(bigGz); }, [&] { return inspect(tool, bigPlain); },
                       [&] { return inspect(tool, bigGz); }});
        std::printf("%-34s %8.3f s\n", "floor: from_chars parse of text", r[0].seconds);
        std::printf("%-34s %8.3f s\n", "floor: zlib inflate of gzip", r[1].seconds);
        std::printf("%-34s %8.3f s  %6.2fx zlib floor\n", "floor: ISA-L inflate of gzip", r[2].seconds,
                    r[2].seconds / r[1].seconds);
        printLoad("plain load (granulux-inspect)", r[3], r[0].seconds, "parse floor", 0.70);
        printLoad("gzip load (granulux-inspect)", r[4], r[1].seconds, "zlib floor", 0.75);
        std::printf("%-34s %8.0f MB (%.2fx frame data + 50 MB; target <= 1.15x)\n", "peak memory limit",
                    1.15 * bigFrameMB + 50, (std::max(r[3].peakMB, r[4].peakMB) - 50) / bigFrameMB);
    }
    return 0;
}
