/*
 * Loads a whole vector file into the field, one frame per "*" header, and tracks the longest
 * vector on the way. The maximum is published only after the last frame is stored.
 */
#include "data/VectorFile.h"

#include "data/DataLock.h"
#include "data/DataMaxima.h"
#include "data/NumberParse.h"
#include "data/ParticleDataReader.h"
#include "data/VectorField.h"

#include <vector>

bool loadVectorFile(VectorField& field, const std::string& name)
{
    dataMaxFieldVector = 0.0f;
    // The reader needs a lock to be built; this one is local and shared with nobody.
    DataLock unused;
    ParticleDataReader reader(unused);
    if (!reader.open(name)) {
        reader.close();
        return false;
    }
    field.clear();
    float largest = 0;
    std::vector<Vec3> positions, vectors;
    reader.readLine();  // the first header; its time is not used
    for (int k = 0;; ++k) {
        positions.clear();
        vectors.clear();
        // The "*" line that ends this loop is the next frame's header and is consumed here, so the
        // next frame starts directly with its points. Two headers in a row give an empty frame.
        for (reader.readLine(); !reader.atEnd() && reader.line[0] != '*'; reader.readLine()) {
            const char* p = reader.line.data();
            const char* end = p + reader.line.size();
            float v[6];
            for (float& x : v)
                p = parseFloat(p, end, x);
            positions.push_back({v[0], v[1], v[2]});
            vectors.push_back({v[3], v[4], v[5]});
            largest = std::max(largest, static_cast<float>(length(vectors.back())));
        }
        field.setFrame(k, static_cast<int>(positions.size()), positions.data(), vectors.data());
        if (reader.atEnd())
            break;
    }
    reader.close();
    dataMaxFieldVector = largest;
    return true;
}
