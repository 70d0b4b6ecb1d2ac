// SPDX-License-Identifier: MIT
#include "scene_slices.h"

#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <type_traits>

#include "model/scene_parser.h"
#include "model/scene_reader.h"
#include "model/scene_source.h"

using emscripten::val;

// Puts up to `capacity` bytes of the chosen file from `offset` on into
// `buffer`, through the worker script's Module.readSlice. Returns how many,
// 0 at the end, or -1 when the file cannot be read.
EM_JS(long, mirador_read_slice, (double offset, unsigned char* buffer, unsigned long capacity), {
    return Module['readSlice'](offset, buffer, capacity, HEAPU8);
});

// Whether the chosen file can be read at all; one that cannot is gone or
// changed since it was chosen.
EM_JS(bool, mirador_open_slices, (), { return Module['openSlices'](); });

namespace mirador::web {

namespace {

static_assert(std::is_trivially_copyable_v<WireModel>, "a model crosses to the page as its bytes");

// The chosen file, read forwards; refill_from reads an earlier part again.
class SliceSource final : public scene_reading::ByteSource {
public:
    long fill(unsigned char* buffer, std::size_t capacity) override
    {
        const long n = mirador_read_slice(static_cast<double>(at_), buffer, capacity);
        if (n > 0) at_ += static_cast<std::uint64_t>(n);
        return n >= 0 ? n : -EIO;
    }
    long refill_from(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override
    {
        const long n = mirador_read_slice(static_cast<double>(offset), buffer, capacity);
        return n >= 0 ? n : -EIO;
    }

private:
    std::uint64_t at_ = 0;
};

val bytes_of(const std::string& bytes)
{
    return val::global("Uint8Array")
        .new_(val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()))));
}

val failure_answer(const char* kind, int code, const std::string& message, const ScenePosition& at)
{
    val out = val::object();
    out.set("ok", false);
    out.set("kind", std::string(kind));
    out.set("code", code);
    out.set("message", message);
    out.set("record", static_cast<int>(at.record));
    out.set("number", at.number);
    out.set("line", static_cast<double>(at.line));
    out.set("offset", static_cast<double>(at.offset));
    // The file's own bytes, which need not be UTF-8.
    out.set("text", bytes_of(at.text));
    return out;
}

ScenePosition position_of(const val& answer)
{
    ScenePosition at;
    const int record = answer["record"].as<int>();
    if (record >= static_cast<int>(SceneRecord::None) && record <= static_cast<int>(SceneRecord::Edge)) {
        at.record = static_cast<SceneRecord>(record);
    }
    at.number = answer["number"].as<std::int32_t>();
    at.line = static_cast<std::int64_t>(answer["line"].as<double>());
    at.offset = static_cast<std::uint64_t>(answer["offset"].as<double>());
    at.text = answer["text"].as<std::string>();
    return at;
}

}  // namespace

val model_bytes(const WireModel& model)
{
    std::string bytes(sizeof model, '\0');
    std::memcpy(bytes.data(), &model, sizeof model);
    return bytes_of(bytes);
}

val load_scene_slices(const std::string& name, const std::string& start)
{
    WireModel loaded;
    if (start.size() == sizeof loaded) std::memcpy(&loaded, start.data(), sizeof loaded);
    try {
        // As opening a file that is not there: the name alone is known.
        if (!mirador_open_slices()) throw scene_reading::open_error(ENOENT, name);
        SliceSource source;
        scene_reading::parse_scene(source, loaded);
    } catch (const SceneNumberOverflow& overflow) {
        return failure_answer("overflow", 0, overflow.what(), overflow.position());
    } catch (const SceneFileError& error) {
        return failure_answer("scene", error.code(), error.what(), error.position());
    } catch (const std::bad_alloc&) {
        return failure_answer("memory", 0, {}, {});
    } catch (const std::exception& failure) {
        return failure_answer("other", 0, failure.what(), {});
    }
    val out = val::object();
    out.set("ok", true);
    out.set("model", model_bytes(loaded));
    return out;
}

WireModel loaded_model(const val& answer)
{
    if (!answer["ok"].as<bool>()) {
        const std::string kind = answer["kind"].as<std::string>();
        if (kind == "scene") {
            throw SceneFileError(answer["code"].as<int>(), answer["message"].as<std::string>(), position_of(answer));
        }
        if (kind == "overflow") throw SceneNumberOverflow(position_of(answer));
        if (kind == "memory") throw std::bad_alloc();
        throw Failure(answer["message"].as<std::string>());
    }
    const std::string bytes = answer["model"].as<std::string>();
    WireModel model;
    if (bytes.size() != sizeof model) throw scene_reading::io_error(EIO);
    std::memcpy(&model, bytes.data(), sizeof model);
    return model;
}

}  // namespace mirador::web
