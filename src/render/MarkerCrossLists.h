#pragma once

#include "render/gl/GLObjects.h"

// The five identical marker-cross lists, built in the current context and
// made the shape lists of every particle record made while they live.
class MarkerCrossLists {
public:
    MarkerCrossLists();
    // Records made afterwards get no cross lists; the lists' context must
    // be current.
    ~MarkerCrossLists();
    MarkerCrossLists(const MarkerCrossLists&) = delete;
    MarkerCrossLists& operator=(const MarkerCrossLists&) = delete;

    // Their first name; 0 when GL gave no lists.
    int base() const { return static_cast<int>(lists_.first()); }

private:
    ListRange lists_;
};
