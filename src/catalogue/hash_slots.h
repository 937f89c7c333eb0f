#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace leitkern {

// Item numbers by a hash of the item, in one array probed in order: a lookup reads one
// slot (hash and number side by side) where a node-based map follows pointers, and the
// table never hashes an item again, also not when it grows. The caller keeps the items
// and says through `same` whether the numbered one is the one looked for.
class HashSlots {
public:
    // `slots` is the starting size, a power of two; the table doubles as it fills.
    explicit HashSlots(std::size_t slots = 16) : slots_(slots) {}

    // The number of the item `same` accepts, or -1.
    template <typename Same> int find(std::uint64_t hash, Same&& same) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.item < 0)
                return -1;
            if (slot.hash == hash && same(slot.item))
                return slot.item;
        }
    }

    // The number of the item `same` accepts, or `next` after taking it in.
    template <typename Same> int find_or_add(std::uint64_t hash, int next, Same&& same)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.item < 0) {
                slot = Slot{hash, next};
                // At most half full, so a search ends at a free slot after a step or two.
                if (++used_ * 2 > slots_.size())
                    grow();
                return next;
            }
            if (slot.hash == hash && same(slot.item))
                return slot.item;
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        int item = -1;
    };

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.item < 0)
                continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].item >= 0)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace leitkern
