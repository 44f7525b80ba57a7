#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quellix {

/// A sign-in's key/value data in key order: the SDK's parameters, a ticket answer, or the last login.
using LoginData = std::map<std::string, std::string>;

/// What the login server answered.
struct LoginTicketAnswer {
    /// 1 is success; 0 when the text did not parse or held no number "status".
    int status = 0;
    /// Empty when the answer named no channel.
    std::string ditchName;
    /// "plat_user_name", "ticket", "time", "cm", "ext1", "ext2", "ext3" and "default_server", each empty when absent.
    LoginData login;
};

/// Reads the server's JSON answer. The body is cut after its last "}", and the top-level members are read in
/// document order until the first array or object: servers put their nested data last, after what the client needs.
/// A text that does not parse prints "Invalid JSON Node" on standard output and gives status 0.
LoginTicketAnswer parseLoginTicketAnswer(std::string_view body);

/// The plain name with "&", "=", "%" and "#" percent-escaped, so that it stays one value of the ticket query whose
/// other characters the requester encodes. At most `capacity` bytes, never ending inside an escape.
std::string escapeQueryDelimiters(std::string_view name, size_t capacity);

}  // namespace quellix
