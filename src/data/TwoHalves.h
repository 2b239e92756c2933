#pragma once

#include <system_error>
#include <thread>

// Runs work(from, to) over [first, last): the upper half on a helper thread
// when the range holds at least `least` items, both halves here otherwise
// or when no thread can be had.
template <typename Work>
void inTwoHalves(int first, int last, int least, Work&& work)
{
    const int middle = last - first >= least ? first + (last - first) / 2 : last;
    std::thread helper;
    if (middle < last) {
        try {
            helper = std::thread([&] { work(middle, last); });
        } catch (const std::system_error&) {
            // No helper to be had: this thread does both halves.
        }
    }
    work(first, middle);
    if (helper.joinable())
        helper.join();
    else if (middle < last)
        work(middle, last);
}
