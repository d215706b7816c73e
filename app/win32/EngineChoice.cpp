/*
 * Turns a Windows command line into program options and a speech engine choice. SplitCommandLine
 * breaks the raw line into arguments, ParseProgramOptions reads each one as a switch and keeps
 * those it does not know for UnknownOptionsMessage, and ChooseEngine weighs the engine asked for
 * against whether SAPI 5 is installed.
 */
#include "EngineChoice.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "/x", "-x" and "--x" are the same switch "x".
std::string switchName(const std::string& arg)
{
    // "--" is tested before the one-character prefixes, or "--verbose" would come out as
    // "-verbose"; an argument with no prefix gives an empty name, which matches nothing and so is
    // counted as unknown.
    if (arg.rfind("--", 0) == 0)
        return arg.substr(2);
    if (!arg.empty() && (arg[0] == '/' || arg[0] == '-'))
        return arg.substr(1);
    return {};
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    // A quote flips quoting and is itself dropped, with no escapes: a "b c" "" gives a, b c and an
    // empty argument, since a quote alone still starts one.
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(current);
    return args;
}

ProgramOptions ParseProgramOptions(const std::vector<std::string>& args)
{
    ProgramOptions options;
    for (const std::string& arg : args) {
        // Case is ignored, so "/ENGINE:SAPI" matches; when several engine switches are given, the
        // last one wins.
        const std::string name = lower(switchName(arg));
        if (name == "engine:builtin")
            options.engine = EngineRequest::Builtin;
        else if (name == "engine:sapi")
            options.engine = EngineRequest::Sapi;
        else if (name == "verbose")
            options.verbose = true;
        else
            options.unknown.push_back(arg);
    }
    return options;
}

std::string UnknownOptionsMessage(const std::vector<std::string>& unknown)
{
    if (unknown.empty())
        return {};
    std::string text = "Quillmere Voice Command does not know ";
    for (size_t i = 0; i < unknown.size(); ++i)
        text += (i ? ", \"" : "\"") + unknown[i] + "\"";
    return text + ". It knows /engine:builtin, /engine:sapi and --verbose.";
}

EngineChoice ChooseEngine(EngineRequest request, bool sapiInstalled)
{
    switch (request) {
    case EngineRequest::Builtin:
        return {EngineKind::Builtin, {}};
    case EngineRequest::Sapi:
        // SAPI that was asked for but is missing stays SAPI, with a warning, rather than quietly
        // falling back.
        if (sapiInstalled)
            return {EngineKind::Sapi, {}};
        return {EngineKind::Sapi, "/engine:sapi was asked for, but no SAPI 5 speech recognizer is installed: "
                                  "nothing will be heard. Start without /engine:sapi to use the built-in engine."};
    case EngineRequest::Automatic:
        break;
    }
    // Automatic takes SAPI whenever a recognizer is installed, else the built-in engine.
    return {sapiInstalled ? EngineKind::Sapi : EngineKind::Builtin, {}};
}

std::string EngineName(EngineKind kind) { return kind == EngineKind::Sapi ? "SAPI 5" : "the built-in engine"; }

} // namespace qm
