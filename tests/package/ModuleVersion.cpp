// Prints the version a built VST3 bundle reports to hosts (the processor's extended class
// information), so the package checks can hold it against the version in the packages' names
// and metadata. It loads the module as a host does, through its binary interface only.
//
//   module_version <bundle.vst3>     prints e.g. "0.1.1"; exit 1 when the module says nothing
#include "Utf8Arguments.hpp"
#include "Vst3TestHost.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args = hollowave::testsupport::utf8Arguments(argc, argv);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: module_version <bundle.vst3>\n");
        return 2;
    }
    using namespace vst3host;
    Module module(args[1]);
    PClassInfo2 info{};
    if (module.factory() == nullptr || module.factory()->getClassInfo2(0, &info) != kResultOk || info.version[0] == 0) {
        std::fprintf(stderr, "module_version: %s reports no version %s\n", args[1].c_str(), module.file().error().c_str());
        return 1;
    }
    std::printf("%s\n", info.version);
    return 0;
}
