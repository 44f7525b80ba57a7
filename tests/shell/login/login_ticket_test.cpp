#include "shell/login/login_ticket.h"

#include <gmock/gmock.h>

namespace quellix {
namespace {

TEST(LoginTicketAnswer, ReadsTopLevelMembersUpToTheFirstArrayOrObject) {
    struct Case {
        const char* body;
        int status;
        const char* ticket;
        const char* ditchName;
    };
    const Case cases[] = {
        {R"({"status":1,"ticket":"t1","ditch_name":"c2"})", 1, "t1", "c2"},
        // Whatever follows the last "}" is not part of the text.
        {"{\"status\":1,\"ticket\":\"t1\"}\r\n<!-- served in 3 ms -->", 1, "t1", ""},
        {R"({"status":1,"ticket":"t1")", 0, "", ""},
        {"", 0, "", ""},
        {"garbage}", 0, "", ""},
        {R"({"data":{"status":1},"status":1,"ticket":"t1"})", 0, "", ""},
        {R"({"status":1,"list":[1,2],"ticket":"t1"})", 1, "", ""},
        {R"({"status":"1","ticket":7,"time":"9"})", 0, "", ""},
        {R"({"status":1e300})", 2147483647, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const LoginTicketAnswer answer = parseLoginTicketAnswer(c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.login.at("ticket"), c.ticket);
        EXPECT_EQ(answer.ditchName, c.ditchName);
    }
}

TEST(LoginTicketAnswer, PassesOnTheEightMembersAndNothingElse) {
    const LoginTicketAnswer answer = parseLoginTicketAnswer(
        R"({"status":1,"plat_user_name":"ann","ticket":"t","time":"99","cm":"c","ext1":"1","ext2":"2",)"
        R"("ext3":"3","default_server":"s4","token":"x","input_name":"forged"})");
    const LoginData expected = {{"plat_user_name", "ann"},
                                {"ticket", "t"},
                                {"time", "99"},
                                {"cm", "c"},
                                {"ext1", "1"},
                                {"ext2", "2"},
                                {"ext3", "3"},
                                {"default_server", "s4"}};
    EXPECT_EQ(answer.login, expected);
}

TEST(LoginTicketAnswer, EscapesOnlyTheQueryDelimitersAndNeverCutsAnEscape) {
    EXPECT_EQ(escapeQueryDelimiters("a&b=c%d#e f+g", 100), "a%26b%3Dc%25d%23e f+g");
    EXPECT_EQ(escapeQueryDelimiters("ab&c", 4), "ab");
    EXPECT_EQ(escapeQueryDelimiters("ab&c", 5), "ab%26");
}

}  // namespace
}  // namespace quellix
