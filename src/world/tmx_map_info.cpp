/*
 * Reads a TMX map, from a file or from XML text, into a tree of tilesets, layers, object groups
 * and properties. libxml reports elements one after another to a Reader, which appends to the map
 * and remembers which element is open, so that properties and tile data reach the latest item of
 * their kind. A tileset kept in its own file is read by a nested Reader that writes into the same
 * map. The first failure stops further elements from being handled and makes the whole load return
 * null.
 */
#include "world/tmx_map_info.h"

#include <libxml/parser.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <set>

#include "foundation/io/whole_file.h"
#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "foundation/text/base64.h"
#include "foundation/text/number_text.h"
#include "quellix/platform/file_utils.h"

namespace quellix {
namespace {

// Layer attributes, as bits.
constexpr int kEncodingBase64 = 2, kCompressionGzip = 4, kCompressionZlib = 8;

/// The element whose properties a "property" element sets.
enum class Parent { None, Map, Layer, ObjectGroup, Object, Tile };

/// The fallback too for "nan" and "inf", which no attribute means.
double number(const char* text, double fallback = 0) {
    return text ? leadingNumber<double>(text).value_or(fallback) : fallback;
}

// The limit of 2e9 lies within a 32-bit int, so the cast is defined; a larger value gives the
// fallback. Fractions are cut: "12.7" gives 12.
int integer(const char* text, int fallback = 0) {
    const double value = number(text, fallback);
    return std::isfinite(value) && std::fabs(value) < 2e9 ? static_cast<int>(value) : fallback;
}

/// Inflates gzip or zlib data into at most `limit` bytes, the buffer growing from a guess by doubling as the stream
/// fills it; empty when the stream is broken. `more` tells that the stream held more than the limit.
std::vector<uint8_t> inflateAny(const std::string& packed, size_t limit, bool& more) {
    more = false;
    z_stream stream{};
    // Window size 15 is zlib's largest, and adding 32 makes it detect a gzip or zlib header by
    // itself, so the caller need not say which it has. A limit of 0 returns before there is a
    // stream to close.
    if (limit == 0 || inflateInit2(&stream, 15 + 32) != Z_OK) return {};
    constexpr size_t kFirstGuess = 64 * 1024;
    // The guess is four times the packed size, at least 64 KiB and at most the limit: 20000 packed
    // bytes with a limit of 100000 start at 80000.
    std::vector<uint8_t> out(std::min(limit, std::max(kFirstGuess, packed.size() * 4)));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        // With no room left, inflate could make no progress, so the buffer grows first. At the
        // limit the loop stops instead and the bytes so far are kept.
        if (stream.total_out == out.size()) {
            if (out.size() == limit) {
                more = true;
                break;
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        // Set anew on each pass, because resize may have moved the buffer.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    // Data that breaks off midway ends the loop with an error status once inflate can make no
    // progress, so a partial result is dropped unless the limit was reached.
    const bool ended = status == Z_STREAM_END || more;
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return ended ? out : std::vector<uint8_t>{};
}

// A missing key and an empty value look the same to the caller.
std::string valueOf(const TMXProperties& properties, const std::string& key) {
    const auto found = properties.find(key);
    return found == properties.end() ? std::string() : found->second;
}

// The slash is kept so that a file name can be appended directly: "maps/a.tmx" gives "maps/", and
// a bare "a.tmx" gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The reading of one document, and of the tileset files it includes.
struct Reader {
    Reader(myCCTMXMapInfo& target, std::string folder, std::set<std::string>* files)
        : info(target), directory(std::move(folder)), opened(files) {}

    myCCTMXMapInfo& info;
    std::string directory;
    // Paths of the files being read at this moment, shared by all nested readers. The set belongs
    // to whoever started the reading and must outlive them.
    std::set<std::string>* opened;
    // Decides where a "property" element is stored. start sets it when an element opens and end
    // sets it back.
    Parent parent = Parent::None;
    uint32_t parentGid = 0;
    int layerAttributes = 0;
    bool storing = false;
    // Once set, the element callbacks do nothing, though libxml still runs on through the text.
    bool failed = false;
    bool inObjectGroup = false;
    /// The firstgid of the "tileset" element that names an external file.
    std::optional<uint32_t> referencingFirstGid;
    // Text of the current "data" element. The parser may deliver it in several pieces, so it is
    // gathered here and decoded when the element ends.
    std::string characters;

    void fail(const char* why) {
        CCLog(kLogError, "TMX: %s", why);
        failed = true;
    }
    // The array alternates names and values and ends with a null; for an element without
    // attributes the array itself may be null.
    static const char* attribute(const xmlChar** attributes, const char* name) {
        for (int i = 0; attributes && attributes[i]; i += 2) {
            if (std::strcmp(reinterpret_cast<const char*>(attributes[i]), name) == 0) {
                return reinterpret_cast<const char*>(attributes[i + 1]);
            }
        }
        return nullptr;
    }
    void start(const std::string& element, const xmlChar** a);
    void end(const std::string& element);
    void finishLayerData();
};

bool parseInto(Reader& reader, const std::string& xml) {
    xmlSAXHandler handler{};
    // The plain element callbacks: names without namespaces, attributes as name and value pairs.
    handler.initialized = 1;
    // libxml takes plain C function pointers, so the lambdas capture nothing and get the reader
    // through the context argument.
    handler.startElement = [](void* context, const xmlChar* name, const xmlChar** attributes) {
        auto& r = *static_cast<Reader*>(context);
        if (!r.failed) r.start(reinterpret_cast<const char*>(name), attributes);
    };
    handler.endElement = [](void* context, const xmlChar* name) {
        auto& r = *static_cast<Reader*>(context);
        if (!r.failed) r.end(reinterpret_cast<const char*>(name));
    };
    handler.characters = [](void* context, const xmlChar* text, int length) {
        auto& r = *static_cast<Reader*>(context);
        if (r.storing) r.characters.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    };
    // Without these handlers libxml prints nothing of its own; malformed XML still shows in the
    // status below.
    handler.warning = nullptr;
    handler.error = nullptr;
    const int status = xmlSAXUserParseMemory(&handler, &reader, xml.data(), static_cast<int>(xml.size()));
    // The status covers broken XML, the flag covers well-formed XML whose content was refused.
    return status == 0 && !reader.failed;
}

bool readTilesetFile(myCCTMXMapInfo& info, const std::string& path, std::set<std::string>& opened,
                     std::optional<uint32_t> firstGid) {
    // A path still in the set belongs to a file whose reading has not ended, so meeting it again
    // means a cycle that would recurse without end.
    if (!opened.insert(path).second) {
        CCLog(kLogError, "TMX: the tileset file %s includes itself", path.c_str());
        return false;
    }
    const auto bytes = readFile(path);
    if (!bytes) {
        CCLog(kLogError, "TMX: cannot read %s", path.c_str());
        return false;
    }
    // The nested reader gets the tileset file's own folder, since image paths in it are relative
    // to that file and not to the map.
    Reader reader(info, directoryOf(path), &opened);
    reader.referencingFirstGid = firstGid;
    const bool read = parseInto(reader, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Removed once read, so that a map may name the same tileset file twice in a row; just nesting
    // is refused.
    opened.erase(path);
    return read;
}

void Reader::start(const std::string& element, const xmlChar** a) {
    if (element == "map") {
        const char* orientation = attribute(a, "orientation");
        const std::string kind = orientation ? orientation : "";
        if (kind == "orthogonal")
            info.orientation = kTMXOrientationOrtho;
        else if (kind == "isometric")
            info.orientation = kTMXOrientationIso;
        else if (kind == "hexagonal")
            info.orientation = kTMXOrientationHex;
        else
            CCLog(kLogError, "TMX: unsupported orientation: %s", kind.c_str());
        // Missing sizes become 0. Object groups and objects use these values to work out
        // positions, so the map element has to come before them.
        info.mapSize = CCSize(integer(attribute(a, "width")), integer(attribute(a, "height")));
        info.tileSize = CCSize(integer(attribute(a, "tilewidth")), integer(attribute(a, "tileheight")));
        parent = Parent::Map;
    } else if (element == "tileset") {
        if (const char* source = attribute(a, "source")) {
            const char* gid = attribute(a, "firstgid");
            std::optional<uint32_t> first;
            if (gid) first = static_cast<uint32_t>(integer(gid));
            if (!readTilesetFile(info, directory + source, *opened, first)) failed = true;
            // The nested reader has already added the tileset to info, so no second one is made
            // here.
            return;
        }
        const Ref<myCCTMXTilesetInfo> tileset = makeRef<myCCTMXTilesetInfo>();
        tileset->name = attribute(a, "name") ? attribute(a, "name") : "";
        // A firstgid on the tileset itself wins. One read from an external file usually has none
        // and takes the number from the element that named the file.
        if (const char* gid = attribute(a, "firstgid")) {
            tileset->firstGid = static_cast<uint32_t>(integer(gid));
        } else {
            tileset->firstGid = referencingFirstGid.value_or(0);
        }
        tileset->spacing = integer(attribute(a, "spacing"));
        tileset->margin = integer(attribute(a, "margin"));
        tileset->tileSize = CCSize(integer(attribute(a, "tilewidth")), integer(attribute(a, "tileheight")));
        info.tilesets.push_back(tileset);
    } else if (element == "tile") {
        if (info.tilesets.empty()) return;
        // Ids in a tileset count from 0: with a firstGid of 1, id 5 becomes gid 6.
        parentGid = info.tilesets.back()->firstGid + static_cast<uint32_t>(integer(attribute(a, "id")));
        // Creates an empty entry, so a tile without properties is listed too.
        info.tileProperties[parentGid];
        parent = Parent::Tile;
    } else if (element == "image") {
        if (info.tilesets.empty()) return;
        myCCTMXTilesetInfo& tileset = *info.tilesets.back();
        const char* source = attribute(a, "source");
        tileset.sourceImage = directory + (source ? source : "");
        tileset.imageSize = CCSize(integer(attribute(a, "width")), integer(attribute(a, "height")));
    } else if (element == "layer") {
        const Ref<CCTMXLayerInfo> made = makeRef<CCTMXLayerInfo>();
        CCTMXLayerInfo& layer = *made;
        layer.name = attribute(a, "name") ? attribute(a, "name") : "";
        const int width = integer(attribute(a, "width")), height = integer(attribute(a, "height"));
        // Multiplied in 64 bits, because 65536 x 65536 would overflow an int and could pass the
        // limit. The check also bounds the memory that the tile data can claim later.
        if (width < 0 || height < 0 || int64_t{width} * height > myCCTMXMapInfo::kMaxLayerTiles) {
            return fail("a layer is too large");
        }
        layer.layerSize = CCSize(width, height);
        const char* visible = attribute(a, "visible");
        // A layer is hidden by exactly "0"; a missing attribute or any other text leaves it
        // visible.
        layer.visible = !(visible && std::strcmp(visible, "0") == 0);
        layer.opacity = attribute(a, "opacity")
                            ? static_cast<uint8_t>(std::clamp(number(attribute(a, "opacity"), 1) * 255, 0.0, 255.0))
                            : 255;
        layer.offset = CCPoint(integer(attribute(a, "x")), integer(attribute(a, "y")));
        info.layers.push_back(made);
        parent = Parent::Layer;
    } else if (element == "objectgroup") {
        const Ref<myCCTMXObjectGroup> group = makeRef<myCCTMXObjectGroup>();
        group->groupName = attribute(a, "name") ? attribute(a, "name") : "";
        // The offset is given in tiles and kept in pixels: x = 2 with tiles 32 wide gives 64.
        group->positionOffset = CCPoint(integer(attribute(a, "x")) * info.tileSize.width,
                                        integer(attribute(a, "y")) * info.tileSize.height);
        info.objectGroups.push_back(group);
        parent = Parent::ObjectGroup;
    } else if (element == "data") {
        const char* encoding = attribute(a, "encoding");
        const char* compression = attribute(a, "compression");
        // Starting from 1 drops the encoding and compression bits left by the previous layer.
        layerAttributes = 1;
        if (encoding && std::strcmp(encoding, "base64") == 0) {
            layerAttributes |= kEncodingBase64;
            storing = true;
            // The text of an earlier layer must go, or it would be decoded in front of this one's.
            characters.clear();
            if (compression && std::strcmp(compression, "gzip") == 0)
                layerAttributes |= kCompressionGzip;
            else if (compression && std::strcmp(compression, "zlib") == 0)
                layerAttributes |= kCompressionZlib;
            else if (compression)
                CCLog(kLogError, "assertion failed:(%s) %s", "0", "TMX: unsupported compression method");
        } else {
            // No text is collected in this case, so the layer gets no tiles, and a visible one
            // with a size above zero fails when it ends.
            CCLog(kLogError, "assertion failed:(%s) %s", "0",
                  "TMX tile map: Only base64 and/or gzip/zlib maps are supported");
        }
    } else if (element == "object") {
        if (info.objectGroups.empty()) return;
        myCCTMXObjectGroup& group = *info.objectGroups.back();
        TMXProperties object;
        // These are kept as the text given, and an absent attribute gets no key.
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            if (const char* value = attribute(a, key)) object[key] = value;
        }
        // Each term may be near the int's limits: the sums are held to them.
        const int x = saturate<int>(static_cast<double>(integer(attribute(a, "x"))) + group.positionOffset.x);
        const double y = integer(attribute(a, "y")), height = integer(attribute(a, "height"));
        // TMX measures y downwards from the top; the result is the object's lower edge measured
        // from the bottom. For a map of 10 rows of 32, with no group offset, y = 64 and height 32
        // give 320 - 64 - 32 = 224.
        const int upward = saturate<int>(static_cast<double>(info.mapSize.height) * info.tileSize.height -
                                         group.positionOffset.y - y - height);
        object["x"] = std::to_string(x);
        object["y"] = std::to_string(upward);
        group.objects.push_back(std::move(object));
        parent = Parent::Object;
    } else if (element == "polygon" || element == "polyline") {
        // A shape's points are not kept: its object holds only its box.
    } else if (element == "property") {
        const char* name = attribute(a, "name");
        const char* value = attribute(a, "value");
        if (!name) return;
        const std::string text = value ? value : "";
        // Each case takes the item added last, which is the open one because items are appended
        // when their element starts.
        switch (parent) {
        case Parent::Map: info.properties[name] = text; break;
        case Parent::Layer:
            if (!info.layers.empty()) info.layers.back()->properties[name] = text;
            break;
        case Parent::ObjectGroup:
            if (!info.objectGroups.empty()) info.objectGroups.back()->properties[name] = text;
            break;
        case Parent::Object:
            if (!info.objectGroups.empty() && !info.objectGroups.back()->objects.empty()) {
                // Properties share the dictionary with the object's attributes, so a property
                // named "x" replaces the computed position.
                info.objectGroups.back()->objects.back()[name] = text;
            }
            break;
        case Parent::Tile: info.tileProperties[parentGid][name] = text; break;
        case Parent::None: break;
        }
    }
}

// Turns the collected text into the layer's tile numbers: whitespace is removed, base64 decoded,
// the bytes inflated if a compression was named, and each group of 4 bytes joined into one number.
// The layer keeps its tiles empty unless there are enough bytes for all of them.
void Reader::finishLayerData() {
    storing = false;
    if (info.layers.empty()) return;
    CCTMXLayerInfo& layer = *info.layers.back();
    const size_t count = static_cast<size_t>(layer.layerSize.width) * static_cast<size_t>(layer.layerSize.height);
    std::string text;
    for (const char c : characters) {
        // Base64 in XML is often indented and broken into lines, and that whitespace is not part
        // of the data.
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') text += c;
    }
    std::string decoded = base64_decode(text);
    std::vector<uint8_t> bytes;
    if (layerAttributes & (kCompressionGzip | kCompressionZlib)) {
        // A layer holds width x height tiles of 4 bytes, and no more is inflated; what a longer stream holds after
        // them is not the layer's.
        bool more = false;
        // A layer of 100 x 100 tiles allows 40000 bytes. For a layer without tiles the limit is 0
        // and the empty result has the right size.
        bytes = inflateAny(decoded, count * 4, more);
        // A mismatch is just logged here. A stream that is too long still fills the layer with its
        // first bytes, while a short one is turned away below.
        if (more || bytes.size() != count * 4) {
            CCLog(kLogError, "assertion failed:(%s) %s", "inflatedLen == sizeHint", "");
        }
    } else {
        bytes.assign(decoded.begin(), decoded.end());
    }
    if (bytes.size() < count * 4) return;  // short: the layer keeps no tiles, which fails a visible one
    layer.tiles.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // The least significant byte comes first: 2, 1, 0, 0 gives 258. Each byte is widened to
        // unsigned before shifting, so the top one cannot overflow an int. Flip bits stay in the
        // number, and rectForGID masks them off.
        layer.tiles[i] = uint32_t{bytes[i * 4]} | uint32_t{bytes[i * 4 + 1]} << 8 | uint32_t{bytes[i * 4 + 2]} << 16 |
                         uint32_t{bytes[i * 4 + 3]} << 24;
    }
}

void Reader::end(const std::string& element) {
    if (element == "data" && (layerAttributes & kEncodingBase64)) {
        finishLayerData();
    } else if (element == "layer") {
        if (info.layers.empty()) return;
        const CCTMXLayerInfo& layer = *info.layers.back();
        const size_t count = static_cast<size_t>(layer.layerSize.width) * static_cast<size_t>(layer.layerSize.height);
        // Tile data is a child of the layer, so it has been handled by now. A hidden layer may
        // stay without tiles, but a visible one fails the whole map.
        if (layer.visible && layer.tiles.size() != count) return fail("a visible layer's data is missing or short");
        parent = Parent::None;
    } else if (element == "objectgroup" || element == "object" || element == "tile" || element == "map") {
        // Closing an object returns to its group, so that properties of the group which follow
        // still reach it. After the other elements there is no parent, and a property found then
        // is dropped.
        parent = element == "object" ? Parent::ObjectGroup : Parent::None;
    }
}

}  // namespace

// n tiles take n widths and n - 1 gaps between the two margins, so adding one gap makes the length
// divisible by width plus spacing. With margin 1, spacing 2 and tiles of 32, an image 136 wide
// gives (136 - 2 + 2) / 34 = 4.
int myCCTMXTilesetInfo::columns() const {
    const double step = tileSize.width + spacing;
    if (step <= 0) return 0;
    return saturate<int>(std::floor((imageSize.width - 2.0 * margin + spacing) / step));
}

CCRect myCCTMXTilesetInfo::rectForGID(uint32_t gid) const {
    const int perRow = columns();
    // The flip bits must go before the subtraction, which is unsigned and therefore needs a gid of
    // at least firstGid. With firstGid 1, 4 columns, tiles of 32, spacing 2 and margin 1, gid 6 is
    // tile 5: column 1, row 1, at (35, 35).
    const uint32_t g = (gid & ~kTMXFlipMask) - firstGid;
    // Without columns the modulo below would divide by zero, so such a tileset gives an empty
    // rectangle.
    if (perRow <= 0) return CCRect(0, 0, 0, 0);
    const float x = static_cast<float>(g % static_cast<uint32_t>(perRow)) * (tileSize.width + spacing) + margin;
    const float y = static_cast<float>(g / static_cast<uint32_t>(perRow)) * (tileSize.height + spacing) + margin;
    return CCRect(x, y, tileSize.width, tileSize.height);
}

// Returns the first match in document order and skips objects without a name. The pointer leads
// into objects, so it holds until that list changes.
const TMXProperties* myCCTMXObjectGroup::objectNamed(const std::string& name) const {
    for (const TMXProperties& object : objects) {
        const auto found = object.find("name");
        if (found != object.end() && found->second == name) return &object;
    }
    return nullptr;
}

std::string myCCTMXObjectGroup::propertyNamed(const std::string& name) const { return valueOf(properties, name); }

std::string CCTMXLayerInfo::propertyNamed(const std::string& key) const { return valueOf(properties, key); }

std::string myCCTMXMapInfo::propertyNamed(const std::string& key) const { return valueOf(properties, key); }

Ref<myCCTMXMapInfo> myCCTMXMapInfo::formatWithXML(const std::string& xml, const std::string& resourcePath) {
    const Ref<myCCTMXMapInfo> made = makeRef<myCCTMXMapInfo>();
    myCCTMXMapInfo& info = *made;
    info.resources = resourcePath;
    std::set<std::string> opened;
    std::string directory = resourcePath;
    // Paths are joined by plain concatenation and so need the slash. An empty path stays empty, as
    // a slash would turn relative names into ones from the root.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    Reader reader(info, directory, &opened);
    if (!parseInto(reader, xml)) return nullptr;
    return made;
}

Ref<myCCTMXMapInfo> myCCTMXMapInfo::formatWithTMXFile(const std::string& file) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    const auto bytes = readFile(path);
    if (!bytes) {
        CCLog(kLogError, "TMX: cannot read %s", path.c_str());
        return nullptr;
    }
    const Ref<myCCTMXMapInfo> made = makeRef<myCCTMXMapInfo>();
    myCCTMXMapInfo& info = *made;
    info.tmxFile = path;
    // The map's own path is entered at the start, so a tileset whose source leads back to the map
    // is refused as a cycle.
    std::set<std::string> opened{path};
    Reader reader(info, directoryOf(path), &opened);
    if (!parseInto(reader, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
        return nullptr;
    }
    return made;
}

}  // namespace quellix
