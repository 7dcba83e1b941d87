#include "cli/cli_test_support.h"

using tessiro_test::CliTest;

TEST_F(CliTest, HelpEndsWithZero)
{
    auto r = run("--help");
    EXPECT_EQ(r.status, 0);
}
