/*
 * Turns the login server's answer into a LoginTicketAnswer and fits typed text into the ticket
 * query. The parser first lays out the passed-on members as empty strings, then fills them from
 * the top level of the JSON, so a failed parse still returns a complete map. The escaper works on
 * its own, byte by byte within a limit.
 */
#include "shell/login/login_ticket.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "foundation/math/saturate.h"

namespace quellix {
namespace {

/// The members that are passed on to the scripts and the cookies.
constexpr const char* kPassedOn[] = {"plat_user_name", "ticket", "time", "cm",
                                     "ext1",           "ext2",   "ext3", "default_server"};

}  // namespace

LoginTicketAnswer parseLoginTicketAnswer(std::string_view body) {
    const size_t end = body.rfind('}');
    const std::string_view text = end == std::string_view::npos ? std::string_view() : body.substr(0, end + 1);

    LoginTicketAnswer answer;
    // Creates the key with an empty value; the find below then accepts these names and no others.
    for (const char* name : kPassedOn) answer.login[name];
    // With exceptions off, a bad text comes back as a discarded value. ordered_json keeps the
    // document's order, on which the stop at the first nested value depends.
    const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        std::puts("Invalid JSON Node");
        return answer;
    }
    for (const auto& [name, value] : json.items()) {
        if (value.is_array() || value.is_object()) break;
        if (name == "status") {
            if (value.is_number()) answer.status = saturate<int>(value.get<double>());
        } else if (value.is_string()) {
            if (name == "ditch_name") {
                answer.ditchName = value.get<std::string>();
            } else if (const auto member = answer.login.find(name); member != answer.login.end()) {
                member->second = value.get<std::string>();
            }
        }
    }
    return answer;
}

std::string escapeQueryDelimiters(std::string_view name, size_t capacity) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : name) {
        const bool delimiter = c == '&' || c == '=' || c == '%' || c == '#';
        // Tested before anything is added: with capacity 4, "ab&" gives "ab", since 2 + 3 exceeds
        // 4.
        if (escaped.size() + (delimiter ? 3 : 1) > capacity) break;
        if (delimiter) {
            // Unsigned, so that the shift gives an index from 0 to 15: '&' is 0x26 and becomes
            // "%26".
            const auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += kDigits[byte >> 4];
            escaped += kDigits[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace quellix
