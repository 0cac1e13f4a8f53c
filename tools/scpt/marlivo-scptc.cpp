// marlivo-scptc IN.lua OUT.scpt: checks that a script's source text parses and writes it as a
// compiled script file, which the scripting component loads.  Errors name the file and line;
// the output is written only when the script compiles, through a temporary name.
#include "toolbox/OpenScriptingStorage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "marlivo-scptc: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: marlivo-scptc IN.lua OUT.scpt\n");
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  std::ifstream input(in, std::ios::binary);
  if (!input) return Fail(in + ": cannot be read");
  std::string source((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (input.bad()) return Fail(in + ": cannot be read");

  std::string name = in;
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::string container, message;
  if (toolbox::CompileScript(source, name, &container, &message) != noErr) return Fail(message);

  const std::string temporary = out + ".tmp";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output.write(container.data(), std::streamsize(container.size()));
    output.close();
    if (!output) {
      std::remove(temporary.c_str());
      return Fail(out + ": cannot be written");
    }
  }
  if (std::rename(temporary.c_str(), out.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Fail(out + ": cannot be written");
  }
  return 0;
}
