#pragma once

#include "data/FrameStore.h"
#include "data/MemoryBudget.h"
#include "data/ParticleDataReader.h"

#include <cstdint>

// The budget for the particles' records and a cache of `blocks` frame
// blocks (one of them the read-ahead's spare), so that a small run streams;
// a cache of more than three leaves a pass a block of the budget too. The
// default again afterwards.
class BudgetOf {
public:
    BudgetOf(int n, int blocks)
    {
        const int budgeted = blocks > 3 ? blocks + 1 : blocks;
        MemoryBudget::setBytes(ParticleDataReader::particleBytes(n) +
                               static_cast<std::uint64_t>(budgeted) * n * FrameStore::kFloatsPerParticle * 4);
    }
    ~BudgetOf() { MemoryBudget::setBytes(0); }
    BudgetOf(const BudgetOf&) = delete;
    BudgetOf& operator=(const BudgetOf&) = delete;
};
