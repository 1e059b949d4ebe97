#pragma once
// The headers under which stored bytes are served: which content types a
// browser may show in place, and a Content-Disposition that carries any file
// name without letting it add or break a header.

#include <string>
#include <string_view>

namespace qv::objects {

// True for a plain "type/subtype" (lower case, RFC 7230 token characters, at
// most 127 characters); parameters are not accepted.
bool is_content_type(std::string_view value);

// The type bytes are served as: the stored one, or application/octet-stream
// when it is empty.
std::string served_type(std::string_view content_type);

// True for types a browser shows without running anything: images other
// than SVG, audio, video, PDF and plain text. HTML, SVG, XML, scripts and
// everything unknown are always attachments.
bool may_show_inline(std::string_view content_type);

// "attachment" or "inline", then the name per RFC 6266: a quoted ASCII
// fallback (control characters, quotes, backslashes and non-ASCII replaced
// by "_"), followed by filename* in UTF-8 per RFC 5987 when the fallback is
// not the name itself. An empty name gives "file".
std::string content_disposition(bool attachment, std::string_view file_name);

// RFC 3986 percent-encoding of everything but the unreserved characters;
// "/" is kept when asked (S3 object paths).
std::string uri_encode(std::string_view text, bool keep_slash = false);

}  // namespace qv::objects
