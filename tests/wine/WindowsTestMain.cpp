#include <gtest/gtest.h>

#include <string_view>

#include "platform/instance/SingleInstance.h"
#include "tests/wine/ChildProcess.h"

// Started with kClaimInstanceFlag, the program is the second process of the
// mutex test: it claims the title and exits with the claim's value.
int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == quillora::kClaimInstanceFlag) {
    return static_cast<int>(quillora::ClaimSingleInstance(u"文本语音合成系统"));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
