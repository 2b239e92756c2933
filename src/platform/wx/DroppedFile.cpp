/*
 * Classifies a path by its case-sensitive ending, so "A.XML" gives false.
 */
#include "DroppedFile.h"

bool isDescriptorName(const std::string& path)
{
    return path.ends_with("xml");
}
