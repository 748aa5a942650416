/*
 * Takes tens of thousands of blocks from the object allocator, fills each with a byte pattern and
 * checks that none was overwritten or overlaps another. The blocks are then given back and taken
 * again, so reused memory gets the same checks, as do blocks taken on a second thread. The salt
 * passed to the fill must match the one passed to the check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace keld {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Switches off the 64-byte alignment check, and nothing else, in builds with AddressSanitizer.
constexpr bool kOwnSlabs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnSlabs = false;
#else
constexpr bool kOwnSlabs = true;
#endif
#else
constexpr bool kOwnSlabs = true;
#endif

struct Block {
    unsigned char* at;
    std::size_t size;
};

// Several regions' worth of every slot size, taken in turns as a level's
// objects are; each block filled with its own pattern.
std::vector<Block> TakeMany(std::uint8_t salt) {
    // Includes sizes on both sides of a multiple of 64, such as 64 and 65.
    const std::size_t sizes[] = {24, 64, 65, 192, 200, 384, 1000, 1024};
    std::vector<Block> taken;
    for (int i = 0; i < 6000; ++i)
        for (std::size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(TakeObjectMemory(size));
            // The byte is the block's index plus the salt, cut to eight bits: block 300 with salt
            // 7 holds 51.
            std::memset(p, static_cast<int>((taken.size() + salt) & 0xff), size);
            taken.push_back({p, size});
        }
    return taken;
}

// Takes its own copy because it sorts by address. The patterns must be checked before that, while
// an index still tells what each block holds.
void ExpectIntactAndApart(std::vector<Block> taken, std::uint8_t salt) {
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const auto want = static_cast<unsigned char>((i + salt) & 0xff);
        const Block& b = taken[i];
        ASSERT_TRUE(std::all_of(b.at, b.at + b.size, [want](unsigned char c) { return c == want; }))
            << "block " << i << " of " << b.size << " bytes was written over";
        if (kOwnSlabs) {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % 64, 0u) << "block " << i;
        }
    }
    std::sort(taken.begin(), taken.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
    // Once sorted, comparing neighbours is enough to rule out any overlap.
    for (std::size_t i = 1; i < taken.size(); ++i)
        ASSERT_LE(taken[i - 1].at + taken[i - 1].size, taken[i].at) << "two blocks overlap";
}

void GiveAll(const std::vector<Block>& taken) {
    for (const Block& b : taken) GiveObjectMemory(b.at, b.size);
}

TEST(ObjectMemory, BlocksOfEverySizeStayApartOnTheirOwnLinesAcrossRegionsAndReuse) {
    std::vector<Block> first = TakeMany(0);
    ExpectIntactAndApart(first, 0);
    GiveAll(first);
    // Taken again from the freed slots, and more where they run out.
    std::vector<Block> second = TakeMany(7);
    std::vector<Block> third = TakeMany(13);
    ExpectIntactAndApart(second, 7);
    ExpectIntactAndApart(third, 13);
    // Both batches are live at once, so they must also be apart from each other.
    std::vector<Block> both = second;
    both.insert(both.end(), third.begin(), third.end());
    std::sort(both.begin(), both.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
    for (std::size_t i = 1; i < both.size(); ++i) ASSERT_LE(both[i - 1].at + both[i - 1].size, both[i].at);

    // Another thread cuts its own; what it took may be given back here.
    std::vector<Block> theirs;
    // The join has to come before theirs is read, as the thread writes it without a lock.
    std::thread([&] { theirs = TakeMany(29); }).join();
    ExpectIntactAndApart(theirs, 29);
    GiveAll(theirs);
    GiveAll(second);
    GiveAll(third);
}

}  // namespace
}  // namespace keld
