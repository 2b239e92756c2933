#pragma once

// Builds the five identical marker-cross lists in the current context and
// makes them the shape lists of every particle record made from now on.
// Returns their base (0 when no lists could be had).
int BuildMarkerCrossLists();
