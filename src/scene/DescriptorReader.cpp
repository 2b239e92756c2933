/*
 * Reads an XML scene descriptor and applies it to the loaded particles and the view. Expat's
 * callbacks fill the reader's members: a start tag clears the collected text, an end tag turns it
 * into a value, and the end of a shape gathers those values into an element of the current type. A
 * type is handed to the shape builder as soon as its tag closes. After the whole file has parsed,
 * applyDescriptor() assigns the shapes, the static object and the scene settings under the data
 * lock, and may start a surface map job.
 */
#include "scene/DescriptorReader.h"

#include "data/NumberParse.h"
#include "data/ParticleSystem.h"
#include "data/SafeFile.h"
#include "data/SurfaceMap.h"
#include "scene/SceneControls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace {

// Element and attribute names; anything else is ignored.
enum Code {
    // The order of these codes matters: isShape(), endElement() and endValue() test ranges of them
    // and compute array slots from them. A new code must go where those ranges stay right.
    kNone,
    kScene,
    kCamera,
    kParticleSet,
    kParticle,
    kStatic,
    kSphere,
    kCylinder,
    kCone,
    kPlate,
    kCap,
    kFile,
    kLine,
    kObjFile,
    kFlipSurface,
    // Outside the shape range, so its end tag adds no element; its attributes are still read by
    // startElement().
    kMappedSphere,
    kPosition,
    kOrientation,
    // value elements, "x" .. "scale": their text is read as a number
    kX,
    // kX to kQ3 follow the slots of current_, as endValue() stores at code - kX: kY is slot 1,
    // kEta slot 3, kQ0 slot 6 and kQ3 slot 9.
    kY,
    kZ,
    kEta,
    kXi,
    kLambda,
    kQ0,
    kQ1,
    kQ2,
    kQ3,
    kRadius,
    kSmallRadius,
    kLargeRadius,
    kLength,
    kHeight,
    kHalfAngle,
    // The four corners must stay consecutive, as code - kCorner1 picks the entry of corners_.
    kCorner1,
    kCorner2,
    kCorner3,
    kCorner4,
    kFileName,
    kScale,
    kDirection,
    kOrtho,
    kAxes,
    kMark,
    kColorScheme,
    kGeometryQuality,
    // attributes
    kCount,
    kInverted,
    kR,
    kG,
    kB,
    kQuality,
    kTextures,
    kTransparent,
    kMapFileName,
    kMapResolution,
};

struct Name {
    const char* text;
    Code code;
};

// Elements and attributes share this table, and its order is free. A code missing here can't be
// reached from a descriptor.
constexpr Name kNames[] = {
    {"scene", kScene},
    {"camera", kCamera},
    {"particleset", kParticleSet},
    {"particle", kParticle},
    {"static", kStatic},
    {"sphere", kSphere},
    {"cylinder", kCylinder},
    {"cone", kCone},
    {"plate", kPlate},
    {"cap", kCap},
    {"file", kFile},
    {"line", kLine},
    {"objfile", kObjFile},
    {"flipsurface", kFlipSurface},
    {"mapped_sphere", kMappedSphere},
    {"position", kPosition},
    {"orientation", kOrientation},
    {"x", kX},
    {"y", kY},
    {"z", kZ},
    {"eta", kEta},
    {"xi", kXi},
    {"lambda", kLambda},
    {"q0", kQ0},
    {"q1", kQ1},
    {"q2", kQ2},
    {"q3", kQ3},
    {"radius", kRadius},
    {"small_radius", kSmallRadius},
    {"large_radius", kLargeRadius},
    {"length", kLength},
    {"height", kHeight},
    {"half_angle", kHalfAngle},
    {"corner1", kCorner1},
    {"corner2", kCorner2},
    {"corner3", kCorner3},
    {"corner4", kCorner4},
    {"filename", kFileName},
    {"scale", kScale},
    {"direction", kDirection},
    {"ortho", kOrtho},
    {"axes", kAxes},
    {"mark", kMark},
    {"color_scheme", kColorScheme},
    {"geometry_quality", kGeometryQuality},
    {"count", kCount},
    {"inverted", kInverted},
    {"r", kR},
    {"g", kG},
    {"b", kB},
    {"quality", kQuality},
    {"textures", kTextures},
    {"transparent", kTransparent},
    {"map_filename", kMapFileName},
    {"map_resolution", kMapResolution},
};

// Names match exactly, case included: "Sphere" gives kNone.
Code codeOf(std::string_view name)
{
    for (const Name& n : kNames)
        if (name == n.text)
            return n.code;
    return kNone;
}

bool isShape(int code)
{
    return code >= kSphere && code <= kObjFile;
}

double number(std::string_view text)
{
    // The result is 0 unless parseDouble stores something else.
    double value = 0;
    parseDouble(text.data(), text.data() + text.size(), value);
    return value;
}

std::string upper(std::string text)
{
    // Changes ASCII letters alone, whatever the locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Expat passes back the pointer given to XML_SetUserData, which is the reader; the three callbacks
// forward to its methods.
void XMLCALL onStart(void* reader, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<DescriptorReader*>(reader)->startElement(name, attributes);
}

void XMLCALL onEnd(void* reader, const XML_Char* name)
{
    static_cast<DescriptorReader*>(reader)->endElement(name);
}

void XMLCALL onText(void* reader, const XML_Char* text, int length)
{
    static_cast<DescriptorReader*>(reader)->characterData(text, length);
}

// Lets parseFile() return from any point with the parser freed.
struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Clears what an earlier descriptor left before parsing, as one reader may be used again. `shapes`
// may be null: types are then collected but not built, and the static object is hidden.
bool DescriptorReader::parseDescriptor(ParticleSystem& system, SceneControls& controls, ShapeBuilder* shapes,
                                       const std::string& name)
{
    shapes_ = shapes;
    // Empty for a bare file name, in which case resolve() returns names unchanged.
    folder_ = std::filesystem::path(name).parent_path().string();
    if (shapes_)
        shapes_->beginDescriptor(folder_);
    typeStart_ = 0;
    type_ = {};
    types_.clear();
    mapFileName_.clear();
    mapResolution_ = 0;
    sceneSeen_ = staticSeen_ = false;
    // -1 means that the descriptor did not say; applyDescriptor() then leaves that setting as it
    // is.
    orthoValue_ = directionValue_ = axesValue_ = -1;
    marks_.clear();
    scaleValue_ = 1.0;
    typesBuilt_ = 0;
    setFailure("");
    // On a failure the particle system and the controls are not touched, though types closed
    // before the error have already gone to the shape builder.
    if (!parseFile(name)) {
        finished = true;
        return false;
    }
    return applyDescriptor(system, controls);
}

// Streams the file to expat in fixed blocks, so its size is not limited by
// memory. Expat's guard against entity expansion stays on (its default).
bool DescriptorReader::parseFile(const std::string& name)
{
    std::string unopened;
    const int fd = openRegularFile(name, unopened);
    std::unique_ptr<std::FILE, FileCloser> file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (!file) {
        // With a stream, closing the file closes the descriptor too; if fdopen failed, the
        // descriptor is still ours to close.
        if (fd >= 0)
            ::close(fd);
        setFailure("Cannot open \"" + name + "\": " + unopened + ".");
        return false;
    }
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        setFailure("Cannot create an XML parser.");
        return false;
    }
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    for (;;) {
        // The buffer is expat's own, which saves a copy, and has to be asked for again before each
        // block.
        void* buffer = XML_GetBuffer(parser.get(), kBlockSize);
        if (!buffer)
            return setFailure("Out of memory while reading \"" + name + "\"."), false;
        std::size_t n = std::fread(buffer, 1, kBlockSize, file.get());
        // Tested before the end of file, as a failed read can also return 0 bytes and would pass
        // for the end.
        if (std::ferror(file.get()))
            return setFailure("Cannot read \"" + name + "\"."), false;
        // The end is seen as an empty read, so the last call hands expat no bytes but tells it
        // that the document is over; elements left open are reported then. A file of kBlockSize +
        // 10 bytes normally takes three calls: a full block, 10 bytes, none.
        bool last = n == 0;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(n), last) == XML_STATUS_ERROR) {
            std::string why = XML_ErrorString(XML_GetErrorCode(parser.get()));
            why += " at line " + std::to_string(XML_GetCurrentLineNumber(parser.get()));
            setFailure("\"" + name + "\" is not a valid descriptor: " + why + ".");
            return false;
        }
        if (last)
            return true;
    }
}

void DescriptorReader::startElement(const char* name, const char** attributes)
{
    // What endElement() reads is the text since the latest start tag, so indentation before a
    // value does not get into it.
    text_.clear();
    elementCode_ = codeOf(name);
    if (elementCode_ == kParticle || elementCode_ == kStatic) {
        startType(elementCode_, attributes);
        return;
    }
    // A shape that gives no position or orientation gets zeros, not those of the shape before it.
    if (isShape(elementCode_))
        std::fill(std::begin(current_), std::end(current_), 0.0f);
    // endElement() adds a second one when the tag closes, so the shapes nested inside stand
    // between the two in the type's list. An empty tag gives two in a row.
    if (elementCode_ == kFlipSurface)
        type_.elements.push_back(shapeHere(ShapeElement::Kind::FlipSurface));
    // These two are dropped after the loop: quality and textures take effect on particle and
    // static tags, which go through startType().
    int quality = 0, textureMode = 2;
    for (int i = 0; attributes[i]; i += 2)
        handleAttribute(attributes[i], attributes[i + 1], quality, textureMode);
}

// Opens a new type from a particle or static tag. Particle types take consecutive runs of
// particles in the order of the file: with counts 3 and 5, the first starts at particle 0, the
// second at 3, and the next would start at 8.
void DescriptorReader::startType(int code, const char** attributes)
{
    typeColor_ = {-1, -1, -1};
    type_ = {};
    std::fill(std::begin(current_), std::end(current_), 0.0f);
    scaleValue_ = 1.0;
    int quality = 0, textureMode = 2;  // 2: texturing left as it is
    for (int i = 0; attributes[i]; i += 2)
        handleAttribute(attributes[i], attributes[i + 1], quality, textureMode);
    if (code == kStatic)
        staticSeen_ = true;
    // -1 marks the static object; applyDescriptor() looks for it when it computes the static box.
    type_.first = code == kStatic ? -1 : typeStart_;
    type_.qualityOffset = quality;
    type_.textureMode = textureMode;
    // Red still at -1 means no colour was given. The colour goes in before the shapes are parsed,
    // so it precedes them in the list.
    if (typeColor_.x != -1) {
        ShapeElement color = shapeHere(ShapeElement::Kind::Colour);
        color.params[0] = typeColor_.x;
        color.params[1] = typeColor_.y;
        color.params[2] = typeColor_.z;
        type_.elements.push_back(color);
    }
    // Counts of up to 1e9 each: the next start stays at the int range's top
    // rather than overflowing; no run holds that many particles.
    if (code == kParticle)
        typeStart_ = static_cast<int>(std::min<long long>(static_cast<long long>(typeStart_) + type_.count, INT_MAX));
}

// `quality` and `textureMode` go back to the caller, the rest straight into members. Numbers are
// clamped before the casts, as converting a double outside the range of int is undefined.
void DescriptorReader::handleAttribute(const std::string& name, const char* value, int& quality, int& textureMode)
{
    double v = number(value);
    std::string_view text = value;
    switch (codeOf(name)) {
    // At least one particle: 0 and -5 both become 1, and 5000000000 becomes 1000000000.
    case kCount: type_.count = std::max(1, static_cast<int>(std::clamp(v, -1e9, 1e9))); break;
    case kInverted: type_.inverted = text == "true"; break;
    case kR: typeColor_.x = static_cast<float>(v); break;
    case kG: typeColor_.y = static_cast<float>(v); break;
    case kB: typeColor_.z = static_cast<float>(v); break;
    case kQuality: quality = static_cast<int>(std::clamp(v, -1e9, 1e9)); break;
    // Other text than "true" or "false" leaves the mode as it was; the match is case-sensitive,
    // unlike that of ortho and axes.
    case kTextures: textureMode = text == "true" ? 1 : text == "false" ? 0 : textureMode; break;
    case kTransparent: type_.transparent = text == "true" ? true : text == "false" ? false : type_.transparent; break;
    // A longer name is cut to kMapNameLimit characters.
    case kMapFileName: mapFileName_ = std::string(text.substr(0, kMapNameLimit)); break;
    case kMapResolution: mapResolution_ = static_cast<int>(std::clamp(v, -1e9, 1e9)); break;
    default: break;
    }
}

void DescriptorReader::characterData(const char* text, int length)
{
    // Expat may deliver one text in several pieces, so they are joined.
    text_.append(text, static_cast<std::size_t>(length));
}

void DescriptorReader::endElement(const char* name)
{
    // Set anew, as a nested element has overwritten the code of the one that closes now.
    elementCode_ = codeOf(name);
    if (elementCode_ >= kX && elementCode_ <= kScale) {
        endValue(elementCode_);
    } else if (elementCode_ == kDirection) {
        std::string t = upper(text_);
        // Case does not matter, but blanks do: "x" is taken, " x " is not and keeps the earlier
        // value.
        directionValue_ = t == "X" ? 0 : t == "Y" ? 1 : t == "Z" ? 2 : directionValue_;
    } else if (elementCode_ == kOrtho || elementCode_ == kAxes) {
        std::string t = upper(text_);
        int& value = elementCode_ == kOrtho ? orthoValue_ : axesValue_;
        value = t == "TRUE" ? 1 : t == "FALSE" ? 0 : value;
    } else if (elementCode_ == kMark) {
        // The bounds lie within the range of int, so the cast is defined.
        marks_.push_back(static_cast<int>(std::clamp(number(text_), -2e9, 2e9)));
    } else if (isShape(elementCode_) || elementCode_ == kFlipSurface) {
        addShape(elementCode_);
    } else if (elementCode_ == kParticle || elementCode_ == kStatic) {
        // Kept even without a shape builder; a type counts as built when buildType() returns 0 or
        // more.
        types_.push_back(type_);
        if (shapes_ && shapes_->buildType(type_) >= 0)
            ++typesBuilt_;
    } else if (elementCode_ == kScene) {
        // Direction, ortho, axes and marks are gathered wherever they stand, but applied only if a
        // scene element was closed.
        sceneSeen_ = true;
    }
}

void DescriptorReader::endValue(int code)
{
    double v = number(text_);
    float f = static_cast<float>(v);
    if (code >= kX && code <= kQ3) {
        current_[code - kX] = f;
        return;
    }
    switch (code) {
    // Both names fill one field, which serves as the radius of spheres, cylinders and caps and as
    // the first radius of a cone.
    case kRadius:
    case kSmallRadius: radiusValue_ = v; break;
    case kLargeRadius: largeRadiusValue_ = v; break;
    case kLength: lengthValue_ = v; break;
    case kHeight: heightValue_ = v; break;
    case kHalfAngle: halfAngleValue_ = v; break;
    case kCorner1:
    case kCorner2:
    case kCorner3:
    case kCorner4:
        // A corner closes after its x, y and z, which stand in current_ by then. They are moved
        // out and cleared, so that a coordinate left out of the next corner is 0 and the shape
        // itself isn't placed at its last corner. With x 1 and y 2 in corner2, corners_[1] becomes
        // {1, 2, 0}.
        corners_[code - kCorner1] = {current_[0], current_[1], current_[2]};
        current_[0] = current_[1] = current_[2] = 0;
        break;
    case kFileName: fileNameValue_ = text_; break;
    case kScale: scaleValue_ = v; break;
    default: break;
    }
}

// An element of the given kind at the current position and orientation.
ShapeElement DescriptorReader::shapeHere(ShapeElement::Kind kind) const
{
    // Slots 0 to 2 hold x, y, z; 3 to 5 eta, xi, lambda; 6 to 9 q0 to q3.
    ShapeElement e;
    e.kind = kind;
    std::copy(current_, current_ + 3, e.position);
    std::copy(current_ + 3, current_ + 6, e.angles);
    std::copy(current_ + 6, current_ + 10, e.orientation);
    return e;
}

// Turns the values read so far into an element of the current type. The places in `params` depend
// on the kind, so whoever reads the element must use the same layout.
void DescriptorReader::addShape(int code)
{
    using Kind = ShapeElement::Kind;
    auto putCorner = [](ShapeElement& e, int at, const Vec3& c) {
        e.params[at] = c.x;
        e.params[at + 1] = c.y;
        e.params[at + 2] = c.z;
    };
    ShapeElement e;
    switch (code) {
    case kSphere:
        e = shapeHere(Kind::Sphere);
        e.params[0] = radiusValue_;
        break;
    case kCylinder:
        e = shapeHere(Kind::Cylinder);
        e.params[0] = radiusValue_;
        e.params[1] = lengthValue_;
        break;
    case kCone:
        e = shapeHere(Kind::Cone);
        e.params[0] = radiusValue_;
        e.params[1] = largeRadiusValue_;
        e.params[2] = halfAngleValue_;
        break;
    case kPlate:
        e = shapeHere(Kind::Plate);
        // Corner k takes three places from 3 * k, so the fourth fills 9 to 11.
        for (int k = 0; k < 4; ++k)
            putCorner(e, 3 * k, corners_[k]);
        break;
    case kCap:
        e = shapeHere(Kind::Cap);
        e.params[0] = radiusValue_;
        e.params[1] = heightValue_;
        break;
    case kFile:
        e = shapeHere(Kind::File);
        e.fileName = resolve(fileNameValue_);
        break;
    case kLine:
        e = shapeHere(Kind::Line);
        putCorner(e, 0, corners_[0]);
        putCorner(e, 3, corners_[1]);
        break;
    case kObjFile:
        e = shapeHere(Kind::ObjFile);
        e.params[0] = scaleValue_;
        e.fileName = resolve(fileNameValue_);
        break;
    // endElement() sends just shapes and flipsurface here, so this is the closing flipsurface.
    default: e = shapeHere(Kind::FlipSurface); break;
    }
    type_.elements.push_back(e);
}

// Files named by a descriptor are looked for beside it first, then in the
// working folder.
std::string DescriptorReader::resolve(const std::string& name) const
{
    std::filesystem::path p(name);
    if (name.empty() || p.is_absolute() || folder_.empty())
        return name;
    // With an error code, a folder that can't be examined counts as not holding the file instead
    // of throwing.
    std::error_code error;
    std::filesystem::path beside = std::filesystem::path(folder_) / p;
    return std::filesystem::exists(beside, error) ? beside.string() : name;
}

// Runs once the file has parsed whole. `finished` is set here unless a surface map job starts.
bool DescriptorReader::applyDescriptor(ParticleSystem& system, SceneControls& controls)
{
    if (system.particleCount() <= 0) {
        setFailure("No particles are loaded: the descriptor's types were built but not applied.");
        finished = true;
        return false;
    }
    // Held until the function returns, so the changes to the system, the controls and the surface
    // maps are made under one lock.
    std::lock_guard<DataLock> hold(dataLock);
    if (shapes_)
        shapes_->assignToParticles(system);
    ParticleRecord& staticObject = system.staticObject();
    if (staticSeen_ && shapes_) {
        staticObject.setShapeLists(shapes_->staticLists());
        // Where it lies about the origin, where it is drawn: the run is
        // framed with it (a drum's shell, a hopper's walls).
        system.staticBox.reset();
        // The box was reset above, so if no static type has an extent it stays unset rather than
        // keeping an earlier descriptor's.
        for (const ParticleType& type : types_)
            if (type.first == -1)
                if (const ShapeBox box = typeBox(type); !box.empty())
                    system.staticBox = std::array<Vec3d, 2>{box.low, box.high};
        if (shapes_->staticHasColor()) {
            Vec3 c = shapes_->staticColor();
            staticObject.setPatternColor(c.x, c.y, c.z);
        }
        staticObject.setMarkState(kUnmarked);
    } else {
        // Also taken when there is a static element but no shape builder, as there are then no
        // lists to draw.
        staticObject.setMarkState(kHidden);
    }
    if (sceneSeen_) {
        if (directionValue_ >= 0 && directionValue_ <= 2)
            controls.viewAlongAxis(directionValue_, 30);
        if (orthoValue_ == 0 || orthoValue_ == 1)
            controls.setProjection(orthoValue_);
        for (int n : marks_) {
            // The mark is recorded twice, in the system and in the controls' own list.
            system.setMarkState(n, kMarked);
            controls.addMarkedParticle(n);
        }
        if (axesValue_ >= 0)
            controls.setDrawAxes(axesValue_ == 1);
    }
    // Earlier maps go even when this descriptor names none, and before a new job can start.
    freeSurfaceMaps(system);
    frameCacheValid = false;
    // A map needs both a file name and a resolution of at least 1; with either missing, the work
    // ends here.
    if (!mapFileName_.empty() && mapResolution_ >= 1) {
        // A job that cannot start still leaves the descriptor applied: the result is true, and
        // `finished` is set because nothing more will follow.
        if (!startSurfaceMapJob(system, resolve(mapFileName_), mapResolution_))
            finished = true;
    } else {
        finished = true;
    }
    return true;
}
