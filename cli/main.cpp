// quillora-say: the window's synthesis from the command line.
#include "cli/Console.h"
#include "cli/Say.h"
#include "platform/files/ProgramFolder.h"
#include "platform/http/BuiltInRoutes.h"
#include "platform/http/HttpClient.h"
#include "platform/protect/ProgramProtector.h"

int main(int argc, char** argv) {
  using namespace quillora;
  console::Prepare();
  SayWorld world;
  world.routes = http::BuiltInRoutes();
  world.send = &http::Send;
  // Passed as a function, so the folder is looked up only when a token has to be found through it.
  world.programFolder = &ProgramFolder;
  world.protector = ProgramProtector();
  world.standardErrorIsTerminal = console::StandardErrorIsTerminal();
  const std::vector<std::string> arguments = console::Utf8Arguments(argc, argv);
  // The arguments were already copied to UTF-8, so what is done to argv here cannot change what
  // RunSay parses.
  console::HideOptionValue(argc, argv, "--token");
  return RunSay(arguments, world);
}
