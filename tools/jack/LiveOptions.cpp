/*
 * Turns the command line into LiveOptions, stopping at the first error or at a help request. The
 * options are built in a local and moved into the result only after the last argument, so a failed
 * parse leaves result.options empty. Program and setting values go through the render parsers,
 * while port names are checked here against the tables in the header.
 */
#include "LiveOptions.hpp"

namespace hollowave::live {

// Exact, case-sensitive match. LiveClient treats any port name without the "out_" prefix as an
// input, so unknown names have to be stopped here.
bool isOurPortName(const std::string& name)
{
    for (const char* port : kInputPortNames)
        if (name == port)
            return true;
    for (const char* port : kOutputPortNames)
        if (name == port)
            return true;
    return false;
}

const char* liveUsage()
{
    return "usage: hollowave-jack [--name NAME] [--server NAME] [--connect PORT=OTHER]... [--program N]\n"
           "                      [--set symbol=value]... [--state FILE] [--no-gui]\n"
           "Morvane Hollowave as a live JACK client (PipeWire: run it under pw-jack). Ports: main_l,\n"
           "main_r, key_l, key_r in, out_l, out_r out; nothing is connected unless asked.\n"
           "  --name NAME          client name (default hollowave)\n"
           "  --server NAME        the JACK server to join (default: the default server)\n"
           "  --connect PORT=OTHER join our PORT to another client's port, at start and whenever\n"
           "                       the server comes back; repeatable (main_l=player:out_1)\n"
           "  --program N          load factory program N (0 to 5), after the state file\n"
           "  --set symbol=value   set one parameter, after the program; repeatable\n"
           "  --state FILE         load the settings from FILE if it exists, and keep them there\n"
           "  --no-gui             no window\n";
}

LiveParseResult parseLiveOptions(const std::vector<std::string>& arguments)
{
    LiveParseResult result;
    LiveOptions options;
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string text;
        const bool hasValue = i + 1 < arguments.size();
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // as an option. hasValue was computed before the move and still tells whether there was
        // one. The value may itself begin with dashes: "--name --no-gui" names the client
        // "--no-gui".
        auto value = [&]() {
            text = hasValue ? arguments[++i] : std::string();
            return hasValue;
        };
        std::string error;
        if (argument == "-h" || argument == "--help") {
            // Arguments after the help flag are not looked at, but an error before it has already
            // ended the parse.
            result.help = true;
            return result;
        } else if (argument == "--no-gui") {
            options.window = false;
        } else if (argument == "--name") {
            if (!value() || text.empty())
                return fail("--name needs a client name");
            options.clientName = text;
        } else if (argument == "--server") {
            if (!value() || text.empty())
                return fail("--server needs a server name");
            options.serverName = text;
        } else if (argument == "--state") {
            if (!value() || text.empty())
                return fail("--state needs a file");
            options.statePath = text;
        } else if (argument == "--connect") {
            // The result can be ignored: with no value the text is empty, no '=' is found and the
            // error below covers it.
            value();
            // The first '=' splits: "main_l=player:out_1" has it at 6, giving "main_l" and
            // "player:out_1", and any later '=' stays in the other port's name. "main_l=" is
            // refused because 6 + 1 reaches its size of 7; "=x" passes here but fails the port
            // name check.
            const size_t equals = text.find('=');
            if (equals == std::string::npos || equals + 1 >= text.size())
                return fail("--connect needs PORT=OTHER, not '" + text + "'");
            PortConnection connection{text.substr(0, equals), text.substr(equals + 1)};
            if (!isOurPortName(connection.ourPort))
                return fail("'" + connection.ourPort +
                            "' is not one of our ports (main_l, main_r, key_l, key_r, out_l, out_r)");
            options.connections.push_back(connection);
        } else if (argument == "--program") {
            uint32_t program = 0;
            value();
            if (!render::parseProgramOption(text, program, error))
                return fail(error);
            options.program = program;
        } else if (argument == "--set") {
            if (!value())
                return fail("--set needs symbol=value");
            render::ParameterSetting setting{};
            if (!render::parseSettingOption(text, setting, error))
                return fail(error);
            // Appended, so repeated settings are all kept in order, whereas a repeated --name or
            // --program replaces the earlier one.
            options.settings.push_back(setting);
        } else {
            return fail("unknown argument '" + argument + "'");
        }
    }
    result.options = std::move(options);
    return result;
}

} // namespace hollowave::live
