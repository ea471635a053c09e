/*
 * Builds the text of the bundle's three Turtle files from one plug-in description. Small helpers
 * turn strings, URIs, floats, units and port groups into Turtle fragments; larger ones join them
 * into ports, groups and the editor; the functions outside the unnamed namespace assemble whole
 * files. Fragments usually leave their last statement open, so the code that appends them writes
 * the separator or the closing full stop. The files refer to each other by URI and symbol, which
 * is why both come from shared helpers and must not be spelled out a second way. Nothing here
 * keeps state between calls or touches the disk.
 */
#include "Lv2Turtle.hpp"

#include "Lv2PortLayout.hpp"
#include "Lv2Uris.hpp"
#include "NumberText.hpp"
#include "PluginInfo.hpp"

#include <charconv>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace DISTRHO {

namespace {

// Each of the three files starts with this same table, so a prefix used in any fragment below has
// to be declared here. The options and urid terms have no prefix and are written as full URIs in
// uiTurtle.
constexpr char kPrefixes[] =
    "@prefix doap:   <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:   <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:    <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pg:     <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:   <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs:   <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui:     <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units:  <http://lv2plug.in/ns/extensions/units#> .\n";

// The macro is joined to its neighbours as a string literal at compile time. Both lines of the
// note start with # so that Turtle readers skip them, and the blank line sets it off from the
// prefixes.
std::string generatedNote(const char* what)
{
    return std::string("# ") + what + " of " DISTRHO_PLUGIN_NAME
                                       ". Generated at build time by hollowave-lv2-turtle from the\n"
                                       "# plug-in's own description: edit the parameter table, not this file.\n\n";
}

// A Turtle string literal: a quote or a backslash inside the text gets a backslash in front, so
// a"b becomes "a\"b". Other bytes pass through unchanged, which keeps UTF-8 names intact.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The text goes between the angle brackets as it is, so it must already be a valid URI or relative
// reference. Bare file names such as presets.ttl work because readers resolve them against the
// file that holds them.
std::string uri(const std::string& text)
{
    return "<" + text + ">";
}

// The shortest text that reads back as the same float, always with a decimal point or exponent
// so that Turtle reads a decimal rather than an integer.
std::string number(float value)
{
    char text[48];
    // Nine significant digits are enough to bring back any finite float, so the loop ends there at
    // the latest. Fewer are tried first to keep the text short; when no try compares equal, as
    // with a NaN, the nine-digit text stays in the buffer.
    for (int digits = 6; digits <= 9; ++digits) {
        const size_t length = printCReal(double(value), text, sizeof text, digits);
        float back = 0.0f;
        if (std::from_chars(text, text + length, back).ec == std::errc() && back == value)
            break;
    }
    std::string out = text;
    // A text of 20 becomes 20.0, while 0.5 or 1e-05 stays as it is. The n in the set catches nan
    // and inf, which would make no sense with .0 behind them.
    if (out.find_first_of(".eEn") == std::string::npos)
        out += ".0";
    return out;
}

// The LV2 unit of a unit text; a unit without a standard one gets a description of its own.
std::string unitTurtle(const std::string& unit)
{
    // Matching is exact and case-sensitive, so "hz" would not find units:hz and would get a
    // description of its own below.
    static const struct {
        const char* text;
        const char* lv2;
    } kUnits[] = {{"Hz", "units:hz"}, {"kHz", "units:khz"}, {"dB", "units:db"}, {"ms", "units:ms"},
                  {"s", "units:s"},   {"%", "units:pc"},    {"oct", "units:oct"}, {"semitones", "units:semitone12TET"}};
    for (const auto& known : kUnits)
        if (unit == known.text)
            return known.lv2;
    // The render text is a printf-style format for hosts: "st" gives "%f st", and a unit that
    // starts with a colon, such as ":1", gives "%f:1" without the space. Reading unit[0] relies on
    // the caller having ruled out an empty unit.
    const std::string render = std::string("%f") + (unit[0] == ':' ? "" : " ") + unit;
    return "[\n            a units:Unit ;\n            rdfs:label " + quoted(unit) + " ;\n            units:symbol " +
           quoted(unit) + " ;\n            units:render " + quoted(render) + "\n        ]";
}

// Null when the description declares no group with this id, in which case the port is written
// without a pg:group. The pointer leads into the description and lives only as long as its
// portGroups do.
const PortGroup* groupOf(const PluginDescription& description, uint32_t groupId)
{
    for (const PortGroupWithId& group : description.portGroups)
        if (group.groupId == groupId)
            return &group.group;
    return nullptr;
}

// One group can hold inputs and outputs alike, but LV2 describes these as separate input and
// output groups. The suffix keeps their symbols and URIs apart: "stereo" gives stereo_in and
// stereo_out.
std::string groupSymbol(const PortGroup& group, bool input)
{
    return group.symbol + (input ? "_in" : "_out");
}

// The ports and the group declarations both take the URI from here, so a port's pg:group points at
// the block that groupsTurtle writes.
std::string groupUri(const Lv2BundleNames& names, const PortGroup& group, bool input)
{
    return uri(names.pluginUri + "#" + groupSymbol(group, input));
}

// Sidechain inputs the plug-in put in no group form one of their own in LV2, declared as the
// sidechain of the main inputs' group: hosts that look for a key input (pg:sideChainOf) find it
// as a pair beside the main one, and hosts that only know lv2:isSideChain still see that.
bool inKeyGroup(const AudioPort& port, bool input)
{
    // A sidechain input that has a group id of its own fails this test and is handled like any
    // other grouped port.
    return input && (port.hints & kAudioPortIsSidechain) != 0 && port.groupId == kPortGroupNone;
}

uint32_t keyGroupChannels(const PluginDescription& description)
{
    return uint32_t(std::count_if(description.audioInputs.begin(), description.audioInputs.end(),
                                  [](const AudioPort& port) { return inKeyGroup(port, true); }));
}

// The fragment has to agree with the lv2:symbol "sidechain_in" that groupsTurtle writes for this
// group.
std::string keyGroupUri(const Lv2BundleNames& names)
{
    return uri(names.pluginUri + "#sidechain_in");
}

// The group of the first input that is not a sidechain, or null.
const PortGroup* mainInputGroup(const PluginDescription& description)
{
    for (const AudioPort& port : description.audioInputs)
        if ((port.hints & kAudioPortIsSidechain) == 0)
            return groupOf(description, port.groupId);
    return nullptr;
}

// Position 0 is left and every other position is right, so callers must make sure that the group
// has only two channels or that the position is below 2.
std::string channelDesignation(uint32_t position)
{
    return std::string(" ;\n        lv2:designation ") + (position == 0 ? "pg:left" : "pg:right");
}

// Ports of a stereo group are its left and right channel, in port order.
std::string audioPortTurtle(const PluginDescription& description, const Lv2BundleNames& names,
                            const std::vector<AudioPort>& ports, uint32_t channel, bool input, uint32_t index)
{
    // channel counts within the inputs or the outputs alone, while index is the port's number
    // across the whole plug-in. Each optional property begins with its own " ;", so the text can
    // end after any of them, and the caller closes the block.
    const AudioPort& port = ports[channel];
    std::string out = std::string("        a lv2:") + (input ? "InputPort" : "OutputPort") + ", lv2:AudioPort ;\n";
    out += "        lv2:index " + std::to_string(index) + " ;\n";
    out += "        lv2:symbol " + quoted(port.symbol) + " ;\n";
    out += "        lv2:name " + quoted(port.name);
    if ((port.hints & kAudioPortIsSidechain) != 0)
        out += " ;\n        lv2:portProperty lv2:isSideChain";
    if (inKeyGroup(port, input)) {
        // Counts the key inputs before this one. With inputs main left, main right, key left, key
        // right, channel 3 has one key input ahead of it, so its position is 1 and it becomes the
        // right channel. The lambda can pass true because this branch is reached for inputs only.
        const uint32_t position = uint32_t(
            std::count_if(ports.begin(), ports.begin() + channel, [](const AudioPort& p) { return inKeyGroup(p, true); }));
        out += " ;\n        pg:group " + keyGroupUri(names);
        if (keyGroupChannels(description) == 2)
            out += channelDesignation(position);
    } else if (const PortGroup* group = groupOf(description, port.groupId)) {
        // The position within the group is the number of earlier ports on the same side with the
        // same group id, so ports of other groups in between do not shift left and right.
        uint32_t position = 0;
        for (uint32_t i = 0; i < channel; ++i)
            position += ports[i].groupId == port.groupId ? 1 : 0;
        out += " ;\n        pg:group " + groupUri(names, *group, input);
        // A third port in the stereo group would otherwise be designated right as well; it stays
        // in the group without a designation.
        if (port.groupId == kPortGroupStereo && position < 2)
            out += channelDesignation(position);
    }
    return out;
}

// Leaves the block open like audioPortTurtle. The symbol written here is the key by which presets
// and the editor's port notifications find this port.
std::string controlPortTurtle(const Parameter& parameter, bool input, uint32_t index)
{
    std::string out = std::string("        a lv2:") + (input ? "InputPort" : "OutputPort") + ", lv2:ControlPort ;\n";
    out += "        lv2:index " + std::to_string(index) + " ;\n";
    out += "        lv2:symbol " + quoted(parameter.symbol) + " ;\n";
    out += "        lv2:name " + quoted(parameter.name) + " ;\n";
    out += "        lv2:default " + number(parameter.ranges.def) + " ;\n";
    out += "        lv2:minimum " + number(parameter.ranges.min) + " ;\n";
    out += "        lv2:maximum " + number(parameter.ranges.max);
    if (!parameter.unit.empty())
        out += " ;\n        units:unit " + unitTurtle(parameter.unit);
    std::vector<const char*> properties;
    if ((parameter.hints & kParameterIsBoolean) != 0)
        properties.push_back("lv2:toggled");
    if ((parameter.hints & kParameterIsInteger) != 0)
        properties.push_back("lv2:integer");
    if ((parameter.hints & kParameterIsLogarithmic) != 0)
        properties.push_back("pprops:logarithmic");
    // Tells hosts that changing this port is costly, so that they avoid driving it with frequent
    // changes. Outputs are left out because the plug-in writes them, not the host.
    if (input && (parameter.hints & kParameterIsAutomatable) == 0)
        properties.push_back("pprops:expensive");
    // Turtle lists several values of one property with commas, so a boolean integer parameter
    // gives "lv2:portProperty lv2:toggled, lv2:integer". With no properties the line is left out
    // altogether.
    for (size_t i = 0; i < properties.size(); ++i)
        out += std::string(i == 0 ? " ;\n        lv2:portProperty " : ", ") + properties[i];
    return out;
}

std::string groupsTurtle(const PluginDescription& description, const Lv2BundleNames& names)
{
    std::string out;
    for (const PortGroupWithId& group : description.portGroups) {
        for (const bool input : {true, false}) {
            // Each declared group is checked once per side and written only where a port uses it.
            // A stereo group used by outputs alone therefore gives one _out block and no _in
            // block.
            bool used = false;
            for (const AudioPort& port : input ? description.audioInputs : description.audioOutputs)
                used = used || port.groupId == group.groupId;
            if (!used)
                continue;
            out += "\n" + groupUri(names, group.group, input) + "\n    a " + (input ? "pg:InputGroup" : "pg:OutputGroup");
            if (group.groupId == kPortGroupStereo)
                out += ", pg:StereoGroup";
            else if (group.groupId == kPortGroupMono)
                out += ", pg:MonoGroup";
            out += " ;\n    lv2:symbol " + quoted(groupSymbol(group.group, input)) + " ;\n    rdfs:label " +
                   quoted(group.group.name) + " .\n";
        }
    }
    // The implicit sidechain group is not in portGroups, so it is declared here, and only when at
    // least one input belongs to it. With three or more channels it gets no stereo or mono type.
    const uint32_t keyChannels = keyGroupChannels(description);
    if (keyChannels == 0)
        return out;
    out += "\n" + keyGroupUri(names) + "\n    a pg:InputGroup";
    if (keyChannels == 2)
        out += ", pg:StereoGroup";
    else if (keyChannels == 1)
        out += ", pg:MonoGroup";
    out += " ;\n    lv2:symbol \"sidechain_in\" ;\n    rdfs:label \"Sidechain\"";
    // The link is written only when the main input has a declared group. That group is used by an
    // input, so the loop above has already declared its _in URI.
    if (const PortGroup* main = mainInputGroup(description))
        out += " ;\n    pg:sideChainOf " + groupUri(names, *main, true);
    return out + " .\n";
}

// The editor: embedded in the host's window, driven by the host's idle calls, sized both ways,
// and told of the meters (output ports, which hosts otherwise need not send).
std::string uiTurtle(const PluginDescription& description, const Lv2BundleNames& names)
{
    // An empty uiUri is the one sign of a bundle without an editor; the manifest and the plug-in's
    // ui:ui line test the same field.
    if (names.uiUri.empty())
        return "";
    std::string out = "\n" + uri(names.uiUri) + "\n    a ui:X11UI ;\n    ui:binary " + uri(names.uiBinary) + " ;\n";
    out += "    lv2:requiredFeature ui:idleInterface ;\n";
    out += "    lv2:optionalFeature ui:parent, ui:resize, ui:touch, <http://lv2plug.in/ns/ext/options#options>,\n";
    out += "        <http://lv2plug.in/ns/ext/urid#map> ;\n";
    // hostScaleFactor in the editor reads this option, and it needs both the options and the URID
    // map features listed above to do so.
    out += "    <http://lv2plug.in/ns/ext/options#supportedOption> ui:scaleFactor ;\n";
    out += "    lv2:extensionData ui:idleInterface, ui:resize";
    for (const Parameter& parameter : description.parameters) {
        if ((parameter.hints & kParameterIsOutput) == 0)
            continue;
        // Ports are named by symbol here, together with the plug-in's URI, so the block does not
        // depend on port numbers. The float protocol is the only one the editor's portEvent
        // accepts.
        out += " ;\n    ui:portNotification [\n        ui:plugin " + uri(names.pluginUri) + " ;\n        lv2:symbol " +
               quoted(parameter.symbol) + " ;\n        ui:protocol ui:floatProtocol\n    ]";
    }
    return out + " .\n";
}

} // namespace

Lv2BundleNames lv2ProductBundleNames()
{
    // The values follow the member order of Lv2BundleNames. The last two start empty, meaning no
    // editor, and are filled in only when the product has one.
    Lv2BundleNames names{kLv2PluginUri, DISTRHO_PLUGIN_FILE_NAME ".so", DISTRHO_PLUGIN_FILE_NAME ".ttl", "presets.ttl",
                         "", ""};
#if DISTRHO_PLUGIN_HAS_UI
    names.uiUri = kLv2UiUri;
    names.uiBinary = DISTRHO_PLUGIN_FILE_NAME "_ui.so";
#endif
    return names;
}

std::string lv2PresetUri(const Lv2BundleNames& names, uint32_t program)
{
    char number[16];
    // Program 0 gives ":preset:01" and program 11 gives ":preset:12". The width is a minimum, so
    // program 99 gives ":preset:100". The manifest and the preset file must both use this
    // function, or hosts could not match an entry to its values.
    std::snprintf(number, sizeof number, "%02u", unsigned(program + 1));
    return names.pluginUri + ":preset:" + number;
}

std::string lv2ManifestTurtle(const PluginDescription& description, const Lv2BundleNames& names)
{
    // Hosts read the manifest first to learn what the bundle holds. It therefore carries only
    // types, binaries and labels, and the rdfs:seeAlso links lead to the files with the rest.
    std::string out = generatedNote("The bundle manifest") + kPrefixes + "\n";
    out += uri(names.pluginUri) + "\n    a lv2:Plugin ;\n    lv2:binary " + uri(names.binary) +
           " ;\n    rdfs:seeAlso " + uri(names.pluginTurtle) + " .\n";
    if (!names.uiUri.empty())
        out += "\n" + uri(names.uiUri) + "\n    a ui:X11UI ;\n    ui:binary " + uri(names.uiBinary) +
               " ;\n    rdfs:seeAlso " + uri(names.pluginTurtle) + " .\n";
    for (uint32_t i = 0; i < description.programNames.size(); ++i)
        out += "\n" + uri(lv2PresetUri(names, i)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri(names.pluginUri) +
               " ;\n    rdfs:label " + quoted(description.programNames[i]) + " ;\n    rdfs:seeAlso " +
               uri(names.presetTurtle) + " .\n";
    return out;
}

std::string lv2PluginTurtle(const PluginDescription& d, const Lv2BundleNames& names)
{
    // The version is packed with the micro number in bits 0 to 7 and the minor number in bits 8 to
    // 15: 0x010203 gives minor 2 and micro 3. The bits above are not written.
    const uint32_t minor = (d.version >> 8) & 0xff;
    const uint32_t micro = d.version & 0xff;
    std::string out = generatedNote("The plug-in description") + kPrefixes + "\n";
    out += uri(names.pluginUri) + "\n    a lv2:Plugin, lv2:CompressorPlugin, doap:Project ;\n";
    out += "    doap:name " + quoted(d.name) + " ;\n";
    out += "    doap:maintainer [ foaf:name " + quoted(d.maker) + " ] ;\n";
    out += "    rdfs:comment " + quoted(d.description) + " ;\n";
    out += "    lv2:minorVersion " + std::to_string(minor) + " ;\n";
    out += "    lv2:microVersion " + std::to_string(micro) + " ;\n";
    out += "    lv2:optionalFeature lv2:hardRTCapable ;\n";
    if (!names.uiUri.empty())
        out += "    ui:ui " + uri(names.uiUri) + " ;\n";

    // The layout decides both the order of the blocks and each lv2:index. The editor turns port
    // numbers into parameter indexes by the same order, so ports must not be numbered separately
    // here.
    const Lv2PortLayout layout(d);
    out += "    lv2:port";
    for (uint32_t index = 0; index < layout.count(); ++index) {
        const Lv2Port& port = layout.port(index);
        // All ports are values of a single lv2:port property, separated by commas; the full stop
        // after the loop ends the plug-in's statement.
        out += index == 0 ? " [\n" : " , [\n";
        // port.source indexes the list that matches the port's kind, so each case must pair the
        // kind with its own vector.
        switch (port.kind) {
        case Lv2PortKind::kAudioInput:
            out += audioPortTurtle(d, names, d.audioInputs, port.source, true, index);
            break;
        case Lv2PortKind::kAudioOutput:
            out += audioPortTurtle(d, names, d.audioOutputs, port.source, false, index);
            break;
        case Lv2PortKind::kControlInput:
        case Lv2PortKind::kControlOutput:
            out += controlPortTurtle(d.parameters[port.source], port.kind == Lv2PortKind::kControlInput, index);
            break;
        }
        out += "\n    ]";
    }
    out += " .\n";
    // These come after the full stop because groups and the editor are subjects of their own, not
    // properties of the plug-in.
    out += groupsTurtle(d, names);
    out += uiTurtle(d, names);
    return out;
}

std::string lv2PresetTurtle(const PluginDescription& description, const Lv2BundleNames& names,
                            const Lv2ProgramValues& programs)
{
    std::string out = generatedNote("The factory programs") + kPrefixes;
    // Stops at the shorter of the two lists, so neither a program without a name nor a name
    // without values is read past the end. The loop over the values below does the same with the
    // parameters.
    for (uint32_t p = 0; p < programs.size() && p < description.programNames.size(); ++p) {
        out += "\n" + uri(lv2PresetUri(names, p)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + uri(names.pluginUri) +
               " ;\n    rdfs:label " + quoted(description.programNames[p]) + " ;\n    lv2:port";
        const std::vector<float>& values = programs[p];
        // A flag rather than i == 0, because skipped output parameters may come first and the
        // first block written must still open without a comma.
        bool first = true;
        for (uint32_t i = 0; i < values.size() && i < description.parameters.size(); ++i) {
            const Parameter& parameter = description.parameters[i];
            if ((parameter.hints & kParameterIsOutput) != 0)
                continue;
            // The value is tied to its port by symbol, so a preset does not depend on the port
            // order. number() makes the stored float read back exactly.
            out += std::string(first ? " [\n" : " , [\n") + "        lv2:symbol " + quoted(parameter.symbol) +
                   " ;\n        pset:value " + number(values[i]) + "\n    ]";
            first = false;
        }
        out += " .\n";
    }
    return out;
}

} // namespace DISTRHO
