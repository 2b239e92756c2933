#pragma once

#include "data/ParticleDataReader.h"
#include "data/Vec3.h"
#include "scene/ParticleType.h"

#include <string>
#include <vector>

class ParticleSystem;
class SceneControls;

// Reads a particle descriptor (XML): particle types made of shapes, the
// static object, and scene settings; hands each type to a shape builder
// and applies the whole to the loaded particles. A surface map named by the
// descriptor loads afterwards as this reader's background job.
class DescriptorReader : public ParticleDataReader {
public:
    // Bytes handed to the XML parser at a time.
    static constexpr int kBlockSize = 10384;
    static constexpr std::size_t kMapNameLimit = 255;

    explicit DescriptorReader(DataLock& lock) : ParticleDataReader(lock) {}

    // Parses the whole file on this thread, building its types with
    // `shapes` (none: nothing is built), then applies it. False when the
    // file cannot be read, the XML is not well formed (failure() says why),
    // or no particles are loaded; `finished` is then true.
    bool parseDescriptor(ParticleSystem& system, SceneControls& controls, ShapeBuilder* shapes,
                         const std::string& name);
    bool applyDescriptor(ParticleSystem& system, SceneControls& controls);

    // What the last parse found.
    int typesBuilt() const { return typesBuilt_; }
    bool sceneSeen() const { return sceneSeen_; }
    bool staticSeen() const { return staticSeen_; }
    const std::vector<int>& marks() const { return marks_; }
    // Every type read, the static object's with first -1.
    const std::vector<ParticleType>& types() const { return types_; }
    const std::string& mapFileName() const { return mapFileName_; }
    int mapResolution() const { return mapResolution_; }

    // Expat's callbacks land here.
    void startElement(const char* name, const char** attributes);
    void endElement(const char* name);
    void characterData(const char* text, int length);

private:
    bool parseFile(const std::string& name);
    void startType(int code, const char** attributes);
    void handleAttribute(const std::string& name, const char* value, int& quality, int& textureMode);
    void endValue(int code);
    void addShape(int code);
    ShapeElement shapeHere(ShapeElement::Kind kind) const;
    std::string resolve(const std::string& name) const;

    std::vector<int> marks_;
    std::string text_;
    float current_[10] = {};  // x y z, eta xi lambda, q0 q1 q2 q3
    std::string fileNameValue_;
    double radiusValue_ = 0, largeRadiusValue_ = 0, heightValue_ = 0, lengthValue_ = 0, halfAngleValue_ = 0;
    double scaleValue_ = 1.0;
    Vec3 corners_[4] = {};
    int typeStart_ = 0;
    // The type being read; its element list grows until the type ends.
    ParticleType type_;
    Vec3 typeColor_{-1, -1, -1};
    std::vector<ParticleType> types_;
    int elementCode_ = 0;
    bool sceneSeen_ = false;
    bool staticSeen_ = false;
    int orthoValue_ = -1;
    int directionValue_ = -1;
    int axesValue_ = -1;
    int mapResolution_ = 0;
    std::string mapFileName_;
    ShapeBuilder* shapes_ = nullptr;
    std::string folder_;
    int typesBuilt_ = 0;
};
