/*
 * Renders a settings record as text, one line per group or channel, each line made of
 * space-separated key=value fields, for reading and diffing. Print reads each group from
 * USB2440QRTConfig in a fixed order and chains Lines calls. Lines accumulates the text, and Number
 * formats each value that is not text. The line order and key names are part of the output, so
 * changing them changes every comparison against earlier text.
 */
#include "SettingsPrinter.h"

#include "logger/USB2440QRTConfig.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tallix_settings {

namespace {

using vtx::qrt7700::USB2440QRTConfig;

// Enums print as their underlying integer and bool as 1 or 0. Other arithmetic values go through
// std::to_chars, which for floating point gives the shortest form that reads back to the same
// value.
template <typename T>
std::string Number(T value)
{
    char text[64];
    std::to_chars_result result;
    if constexpr (std::is_enum_v<T>)
        result = std::to_chars(text, text + sizeof text, static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "1" : "0";
    else
        result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Builds one text: Line starts a named line, and Field and Word append to the current line, so
// each group is a Line call followed by its fields.
class Lines {
public:
    // Starts a line "name:"; fields follow as " key=value".
    Lines& Line(std::string_view name)
    {
        if (!m_text.empty())
            m_text += '\n';
        m_text.append(name).append(":");
        return *this;
    }
    template <typename T>
    Lines& Field(std::string_view key, const T& value)
    {
        m_text.append(" ").append(key).append("=");
        // Anything convertible to string_view is written between double quotes exactly as it is,
        // with no escaping. Everything else goes through Number.
        if constexpr (std::is_convertible_v<T, std::string_view>)
            m_text.append("\"").append(value).append("\"");
        else
            m_text += Number(value);
        return *this;
    }
    Lines& Word(std::string_view word)
    {
        m_text.append(" \"").append(word).append("\"");
        return *this;
    }
    // Adds the final newline, so with no lines the result is a single newline.
    std::string Text() const { return m_text + '\n'; }

private:
    std::string m_text;
};

} // namespace

// Prints the record, log options, scan, trigger, each MCT, events, every analog, counter and
// digital channel, and finally the scan list, each on its own line.
std::string SettingsPrinter::Print(USB2440QRTConfig& config)
{
    Lines out;
    out.Line("record")
        .Field("deviceType", config.DeviceType())
        .Field("guid", config.GUID())
        .Field("name", config.Name())
        .Field("notes", config.Description())
        .Field("timeStamp", config.TimeStamp());
    out.Line("logOptions")
        .Field("autoOverwrite", config.AutoOverwrite())
        .Field("hourlyFolders", config.HourlyFolders())
        .Field("autoRestart", config.AutoRestart())
        .Field("startOnPower", config.StartOnPowerUp())
        .Field("useRelay", config.UseRelay());

    const auto scan = config.DAQScan();
    out.Line("scan")
        .Field("preScanCount", scan->preScanCount)
        .Field("postScanCount", scan->postScanCount)
        .Field("scanUnits", scan->scanUnits)
        .Field("extPacerDivisor", scan->extPacerDivisor)
        .Field("prePacerRate", scan->prePacerRate)
        .Field("postPacerRate", scan->postPacerRate)
        .Field("internalPacing", scan->internalPacing)
        .Field("sourcePacer", scan->sourcePacer)
        .Field("pacerEdge", scan->pacerEdge)
        .Field("pacerUnits", scan->pacerUnits);

    const auto trig = config.DAQTrig();
    out.Line("trigger")
        .Field("enabled", trig->enabled)
        .Field("autoReArm", trig->autoReArm)
        .Field("trigType", trig->trigType)
        .Field("trigEdge", trig->trigEdge)
        .Field("lowV", trig->satChan.lowV)
        .Field("level", trig->satChan.level)
        .Field("trigA", trig->satChan.trigA)
        .Field("trigB", trig->satChan.trigB)
        .Field("mctLogic", trig->mctLogic)
        .Field("onMask", trig->digPattern.onMask)
        .Field("patternMask", trig->digPattern.patternMask);
    // One mct line per entry of MCTList, in list order.
    for (const auto& mct : config.MCTList()) {
        out.Line("mct")
            .Field("chan", mct->chan)
            .Field("enabled", mct->enabled)
            .Field("type", mct->type)
            .Field("thresh", mct->thresh)
            .Field("hyst", mct->hyst);
    }

    const auto events = config.EventConfig();
    out.Line("events")
        .Field("onPattern", events->onPattern)
        .Field("onDigChange", events->onDigChange)
        .Field("onTrigger", events->onTrigger)
        .Field("onButtonPress", events->onButtonPress)
        .Field("onMask", events->digPattern.onMask)
        .Field("patternMask", events->digPattern.patternMask);

    // One line per entry of each channel list, in list order, so a channel can be identified by
    // its chan field when diffing.
    for (const auto& ai : config.AIList()) {
        out.Line("ai")
            .Field("chan", ai->chan)
            .Field("label", ai->label)
            .Field("enabled", ai->enabled)
            .Field("mct", ai->mct)
            .Field("mode", ai->mode)
            .Field("range", ai->range)
            .Field("units", ai->units);
    }
    for (const auto& ci : config.CIList()) {
        out.Line("ci")
            .Field("chan", ci->chan)
            .Field("label", ci->label)
            .Field("enabled", ci->enabled)
            .Field("mode", ci->mode)
            .Field("option", ci->option)
            .Field("zOption", ci->zOption)
            .Field("zEdge", ci->zEdge)
            .Field("aEdge", ci->aEdge)
            .Field("bEdge", ci->bEdge)
            .Field("ticks", ci->ticks)
            .Field("moduloMode", ci->moduloMode)
            .Field("deb_apply", ci->deb_apply)
            .Field("deb_time", ci->deb_time)
            .Field("deb_mode", ci->deb_mode)
            .Field("moduloN", ci->moduloN)
            .Field("valueLen", ci->valueLen)
            .Field("format", ci->format)
            .Field("freeRun", ci->freeRun);
    }
    for (const auto& di : config.DIList()) {
        out.Line("di")
            .Field("chan", di->chan)
            .Field("label", di->label)
            .Field("enabled", di->enabled)
            .Field("format", di->format);
    }

    // The scan list is a single line holding only quoted labels, with no key=value fields.
    out.Line("scanList");
    for (const auto& entry : config.ScanList()) {
        // Scan-list entries are a variant of channel pointer types, and visit reaches the label of
        // whichever kind the entry holds. Two entries labelled X and Y print as scanList: "X" "Y".
        std::visit([&out](const auto& channel) { out.Word(channel->label); }, entry);
    }
    return out.Text();
}

} // namespace tallix_settings
