/*
 * Builds the HTML that the host sends. The icon travels inside the page as a base64 data URI, and
 * both additions are spliced in front of a closing tag. The host calls prepare once at startup;
 * withkeepalive then copies that result for each reply and leaves the shared page untouched.
 */
#include "launcher.h"

namespace launcher {

// Relative addresses keep both requests under the prefix the page came from. An answer that is not
// ok reloads through the prefix root, while a fetch that throws replaces the page with a notice
// that the connection is lost.
const std::string_view keepalive =
    "<script>setInterval(async()=>{try{let r=await "
    "fetch('status',{cache:'no-store'});if(!r.ok)location.replace('./')}catch(e){document.body."
    "innerHTML='<p>Program bağlantısı kesildi. QZ Cutting Optimization uygulamasını yeniden "
    "açın.</p>'}},60000)</script>";

std::string base64(std::string_view bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                 static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += {digits[v >> 18], digits[v >> 12 & 63], digits[v >> 6 & 63], digits[v & 63]};
  }
  // A short last group is padded with zero bits and filled up with "=": "M" gives "TQ==", "Ma"
  // gives "TWE=".
  if (i + 1 == bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {digits[v >> 18], digits[v >> 12 & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    unsigned v =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {digits[v >> 18], digits[v >> 12 & 63], digits[v >> 6 & 63], '='};
  }
  return out;
}

std::string iconlink(std::string_view icon) {
  return R"(<link rel="icon" type="image/x-icon" href="data:image/x-icon;base64,)" + base64(icon) +
         "\">";
}

namespace {

// The mark is matched exactly, case included, and only its first occurrence counts.
std::string insertbefore(std::string_view text, std::string_view mark, std::string_view what) {
  std::size_t at = text.find(mark);
  if (at == std::string_view::npos)
    return std::string(text);
  std::string out;
  out.reserve(text.size() + what.size());
  out.append(text.substr(0, at)).append(what).append(text.substr(at));
  return out;
}

} // namespace

std::string prepare(std::string_view page, std::string_view link) {
  return insertbefore(page, "</head>", link);
}

std::string withkeepalive(std::string_view page) {
  return insertbefore(page, "</body>", keepalive);
}

} // namespace launcher
