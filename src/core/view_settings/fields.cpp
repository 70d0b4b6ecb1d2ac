// SPDX-License-Identifier: MIT
#include "view_settings/fields.h"

#include "view_settings/text_to_number.h"

namespace mirador {

namespace {

// The number field `edit`'s text reads as; a failure names the field.
double field_number(int edit, std::string_view text, std::string_view sep)
{
    try {
        return text_to_number(text, sep);
    } catch (ConversionError& error) {
        error.set_field(edit);
        throw;
    } catch (FloatFault& fault) {
        fault.set_step(FaultStep::FieldValue);
        fault.set_number(edit);
        throw;
    }
}

}  // namespace

void read_fields(ViewParams& params, const FieldTextViews& texts, std::string_view sep)
{
    for (const int edit : kFieldReadOrder) {
        // The conversion finishes before the assignment, so a text that throws leaves this field
        // and the later ones in the order untouched.
        field_descriptor(edit).value(params) = field_number(edit, texts[static_cast<std::size_t>(edit - 1)], sep);
    }
}

void read_fields(ViewParams& params, const FieldTexts& texts, std::string_view sep, FieldReadings& readings)
{
    for (const int edit : kFieldReadOrder) {
        const auto i = static_cast<std::size_t>(edit - 1);
        // The read flag is needed because new readings hold empty texts and zeros: without it an
        // empty field would match and pass as 0 instead of being converted.
        if (!readings.read[i] || readings.texts[i] != texts[i]) {
            // A throw here leaves the remembered text and number as they were, so the same bad
            // text is converted, and fails, again next time.
            readings.values[i] = field_number(edit, texts[i], sep);
            readings.texts[i] = texts[i];
            readings.read[i] = true;
        }
        field_descriptor(edit).value(params) = readings.values[i];
    }
}

OptionFields option_fields(std::string_view option)
{
    OptionFields out;
    for (const FieldDescriptor& f : kFields) {
        if (f.option != option) continue;
        // Placed by option position, not table order: "--window" meets 15, 16, 17, 18 and yields
        // 15, 17, 16, 18.
        out.edits[static_cast<std::size_t>(f.option_position)] = f.edit;
        ++out.count;
    }
    return out;
}

FieldTexts initial_field_texts(std::string_view sep)
{
    FieldTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view initial = kFields[i].initial_text;
        std::string& text = texts[i];
        const std::size_t point = initial.find('.');
        // Without a point, find gives npos and substr takes the whole text, so "16" stays "16";
        // "28.28" with "," becomes "28,28".
        text.assign(initial.substr(0, point));
        if (point != std::string_view::npos) {
            text.append(sep);
            text.append(initial.substr(point + 1));
        }
    }
    return texts;
}

ViewParams initial_field_params(DeviceViewport viewport)
{
    ViewParams p = startup_view_params(viewport);
    const FieldTexts texts = initial_field_texts(".");
    FieldTextViews views;
    // The views point into `texts`, which must outlive the reading.
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    read_fields(p, views, ".");
    return p;
}

}  // namespace mirador
