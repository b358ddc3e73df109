// Checks make_number_report against MPFR for single-precision inputs: every
// one of the 2^32 bit patterns, or every stride-th one plus the boundaries.
//
//   report_against_mpfr            all 2^32 inputs
//   report_against_mpfr STRIDE     inputs 0, STRIDE, 2*STRIDE, ... and the boundaries
//
// On a terminal it shows its progress on standard error; the counts go to
// standard output.
//
// For contrast it also counts where a cube computed wholly in single precision
// is wrong; a checker that cannot see that fault proves nothing, so finding no
// such mismatch is a failure too. Exit status 0 means no mismatch was found.

#include "numberreport/report.h"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The correctly rounded single-precision results, by MPFR set up the way its
// manual gives for emulating IEEE single precision: a 24-bit significand, the
// exponent range of a float, and subnormal rounding.
class reference {
public:
    reference()
    {
        mpfr_set_emin(-148);
        mpfr_set_emax(128);
        mpfr_init2(x_, 24);
        mpfr_init2(result_, 24);
    }
    ~reference()
    {
        mpfr_clear(x_);
        mpfr_clear(result_);
    }
    reference(reference const &) = delete;
    reference &operator=(reference const &) = delete;

    number_report of(float base_value)
    {
        mpfr_set_flt(x_, base_value, MPFR_RNDN);
        return {base_value, round(mpfr_div_2ui(result_, x_, 1, MPFR_RNDN)), round(mpfr_sqr(result_, x_, MPFR_RNDN)),
                round(mpfr_pow_ui(result_, x_, 3, MPFR_RNDN))};
    }

private:
    float round(int ternary)
    {
        mpfr_subnormalize(result_, ternary, MPFR_RNDN);
        return mpfr_get_flt(result_, MPFR_RNDN);
    }

    mpfr_t x_;
    mpfr_t result_;
};

bool same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

float float_only_cube(float x)
{
    float const square = x * x;
    return square * x;
}

struct tally {
    std::uint64_t inputs = 0;
    std::uint64_t half = 0;
    std::uint64_t square = 0;
    std::uint64_t cube = 0;
    std::uint64_t contrast = 0;

    void add(tally const &other)
    {
        inputs += other.inputs;
        half += other.half;
        square += other.square;
        cube += other.cube;
        contrast += other.contrast;
    }
};

class checker {
public:
    void check(std::uint32_t bits, tally &counts)
    {
        float const x = std::bit_cast<float>(bits);
        number_report const got = make_number_report(x);
        number_report const want = reference_.of(x);
        ++counts.inputs;
        bool const half_ok = same(got.half, want.half);
        bool const square_ok = same(got.square, want.square);
        bool const cube_ok = same(got.cube, want.cube);
        counts.half += !half_ok;
        counts.square += !square_ok;
        counts.cube += !cube_ok;
        counts.contrast += !same(float_only_cube(x), want.cube);
        if (!(half_ok && square_ok && cube_ok))
            show(bits, got, want);
    }

private:
    static void show(std::uint32_t bits, number_report const &got, number_report const &want)
    {
        static std::mutex lock;
        static int shown = 0;
        std::lock_guard<std::mutex> guard(lock);
        if (++shown > 20)
            return;
        std::printf("mismatch at 0x%08" PRIx32 " (%a): got %a %a %a, want %a %a %a\n", bits,
                    static_cast<double>(got.base_value), static_cast<double>(got.half), static_cast<double>(got.square),
                    static_cast<double>(got.cube), static_cast<double>(want.half), static_cast<double>(want.square),
                    static_cast<double>(want.cube));
    }

    reference reference_;
};

// Zeros, subnormals, the ends of the normal range, infinities, not-a-numbers,
// and the inputs where the square or the cube first overflows.
std::vector<std::uint32_t> boundaries()
{
    std::vector<std::uint32_t> bits = {0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x007fffff, 0x00800000,
                                       0x00800001, 0x3f800000, 0x40d00000, 0x42b5ae14, 0x7f7ffffe, 0x7f7fffff,
                                       0x7f800000, 0x7f800001, 0x7fc00000, 0x7fffffff};
    float const thresholds[] = {6981463572480.0f, 0x1p64f, 0x1p-50f, 0x1p-75f, 0x1p-74f};
    for (float const threshold : thresholds) {
        std::uint32_t const at = std::bit_cast<std::uint32_t>(threshold);
        for (std::uint32_t b = at - 2; b != at + 3; ++b)
            bits.push_back(b);
    }
    std::size_t const positive = bits.size();
    for (std::size_t i = 0; i < positive; ++i)
        bits.push_back(bits[i] | 0x80000000u);
    return bits;
}

// A stride is a whole number from 1 to 2^32, in decimal digits alone.
bool parse_stride(char const *text, std::uint64_t &stride)
{
    char const *const end = text + std::strlen(text);
    auto const [stop, error] = std::from_chars(text, end, stride);
    return error == std::errc() && stop == end && stride >= 1 && stride <= (std::uint64_t{1} << 32);
}

// One line, redrawn in place: the share done, the pace and the time left.
void show_progress(std::uint64_t done, std::uint64_t count, std::chrono::duration<double> elapsed)
{
    double const rate = static_cast<double>(done) / elapsed.count();
    double const left = rate > 0 ? static_cast<double>(count - done) / rate : 0;
    std::fprintf(stderr, "\r%5.1f%% done, %.1f million inputs/s, %.0f min %02.0f s left\033[K",
                 100.0 * static_cast<double>(done) / static_cast<double>(count), rate / 1e6, std::floor(left / 60),
                 std::fmod(left, 60));
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t stride = 1;
    if (argc > 2 || (argc == 2 && !parse_stride(argv[1], stride))) {
        std::fprintf(stderr, "usage: report_against_mpfr [STRIDE]   (STRIDE: a whole number from 1 to 4294967296)\n");
        return 2;
    }
    if (!mpfr_buildopt_tls_p()) {
        std::fprintf(stderr, "report_against_mpfr: this MPFR keeps its exponent range per process, not per thread\n");
        return 2;
    }

    auto const start = std::chrono::steady_clock::now();
    std::uint64_t const count = ((std::uint64_t{1} << 32) + stride - 1) / stride;
    std::uint64_t const chunk = 1 << 16;
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> done{0};
    unsigned const workers = std::max(1u, std::thread::hardware_concurrency());
    unsigned running = workers;
    std::mutex running_lock;
    std::condition_variable all_finished;
    std::vector<tally> counts(workers);
    // Joined however this ends: where a thread cannot be made, those already
    // made run to the end of the inputs and are joined before the check
    // says so and fails.
    std::vector<std::jthread> threads;
    auto const work = [&](unsigned w) {
        checker check;
        if (w == 0)
            for (std::uint32_t const bits : boundaries())
                check.check(bits, counts[w]);
        for (std::uint64_t first; (first = next.fetch_add(chunk)) < count;) {
            std::uint64_t const end = std::min(first + chunk, count);
            for (std::uint64_t j = first; j < end; ++j)
                check.check(static_cast<std::uint32_t>(j * stride), counts[w]);
            done += end - first;
        }
        std::lock_guard<std::mutex> guard(running_lock);
        if (--running == 0)
            all_finished.notify_one();
    };
    try {
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back(work, w);
    } catch (std::system_error const &error) {
        std::size_t const made = threads.size();
        threads.clear();
        std::fprintf(stderr, "report_against_mpfr: thread %zu of %u not started: %s\n", made + 1, workers,
                     error.what());
        return 2;
    }

    bool const on_terminal = ::isatty(STDERR_FILENO) == 1;
    {
        std::unique_lock<std::mutex> wait(running_lock);
        while (!all_finished.wait_for(wait, std::chrono::milliseconds(250), [&] { return running == 0; }))
            if (on_terminal)
                show_progress(done, count, std::chrono::steady_clock::now() - start);
    }
    if (on_terminal)
        std::fputs("\r\033[K", stderr);
    threads.clear();
    tally total;
    for (auto const &c : counts)
        total.add(c);
    std::chrono::duration<double> const seconds = std::chrono::steady_clock::now() - start;

    std::printf("checked %" PRIu64 " inputs (stride %" PRIu64 ") in %.1f s on %u threads\n", total.inputs, stride,
                seconds.count(), workers);
    std::printf("mismatches: half %" PRIu64 ", square %" PRIu64 ", cube %" PRIu64 "\n", total.half, total.square,
                total.cube);
    std::printf("for contrast, a cube computed wholly in single precision: %" PRIu64 " mismatches\n", total.contrast);
    if (total.contrast == 0) {
        std::printf("the checker did not see the fault of a single-precision cube\n");
        return 1;
    }
    return total.half + total.square + total.cube == 0 ? 0 : 1;
}
