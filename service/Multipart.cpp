/*
 * Splits a multipart/form-data body into parts. boundaryOf takes the boundary from a Content-Type
 * value. parse walks from delimiter to delimiter, reads each part's Content-Disposition name and
 * filename and its Content-Type, and copies the data between the blank line and the CR LF before
 * the next delimiter. Any malformed step clears the parts gathered so far and sets error, so a
 * caller gets all parts or none. find returns the first part with a given name.
 */
#include "service/Multipart.h"

#include "service/HeaderText.h"

#include <algorithm>
#include <cctype>

namespace service {

namespace {

// The value of `key` in a header value made of "; "-separated parameters.
std::string parameter(std::string_view value, std::string_view key) {
    // Items are split at ';' outside double quotes, so filename="a;b.txt" stays one item. Only the
    // item's name is lower-cased, so key must be passed in lower case. If no item matches, the
    // result is an empty string.
    size_t start = 0;
    while (start < value.size()) {
        size_t end = start;
        bool quoted = false;
        while (end < value.size() && (quoted || value[end] != ';')) {
            if (value[end] == '"') {
                quoted = !quoted;
            }
            ++end;
        }
        std::string_view item = HeaderText::trim(value.substr(start, end - start));
        size_t equals = item.find('=');
        if (equals != std::string_view::npos &&
            HeaderText::lower(HeaderText::trim(item.substr(0, equals))) == key) {
            std::string_view v = HeaderText::trim(item.substr(equals + 1));
            // Only one pair of surrounding quotes is removed, and backslashes inside are kept as
            // sent.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                v = v.substr(1, v.size() - 2);
            }
            return std::string(v);
        }
        // This steps past the ';'. After the last item, start becomes size+1, which ends the loop.
        start = end + 1;
    }
    return {};
}

} // namespace

std::string Multipart::boundaryOf(std::string_view contentType) {
    size_t semicolon = contentType.find(';');
    // With no ';' there are no parameters and so no boundary. The media type is compared after
    // trimming and lower-casing.
    if (semicolon == std::string_view::npos ||
        HeaderText::lower(HeaderText::trim(contentType.substr(0, semicolon))) !=
            "multipart/form-data") {
        return {};
    }
    return parameter(contentType.substr(semicolon + 1), "boundary");
}

Multipart::Result Multipart::parse(std::string_view body, std::string_view boundary) {
    Result result;
    // 70 characters is the longest boundary the multipart format allows.
    if (boundary.empty() || boundary.size() > 70) {
        result.error = "missing or invalid boundary";
        return result;
    }
    const std::string delimiter = "--" + std::string(boundary);
    // The first delimiter may open the body or follow a preamble ending in CR LF.
    size_t position;
    // For example, with boundary "xyz" a body starting "--xyz\r\n" sets position to 5, just past
    // the delimiter. Both branches leave position there.
    if (body.substr(0, delimiter.size()) == delimiter) {
        position = delimiter.size();
    } else {
        size_t found = body.find("\r\n" + delimiter);
        if (found == std::string_view::npos) {
            result.error = "body does not use the announced boundary";
            return result;
        }
        position = found + 2 + delimiter.size();
    }
    const std::string next = "\r\n" + delimiter;
    for (;;) {
        // After a delimiter comes either "--", which closes the body and returns the parts, or CR
        // LF, which opens another part. A body that ends right after a delimiter gives an empty
        // substr and is refused.
        if (body.substr(position, 2) == "--") {
            return result; // closing delimiter; an epilogue is ignored
        }
        if (body.substr(position, 2) != "\r\n") {
            result.error = "malformed delimiter line";
            result.parts.clear();
            return result;
        }
        position += 2;
        // headersEnd is searched in all the remaining body and may belong to a later part, which
        // is why it is compared with partEnd below.
        size_t headersEnd = body.find("\r\n\r\n", position);
        // The CR LF before the next delimiter belongs to that delimiter, so it is not part of the
        // data.
        size_t partEnd = body.find(next, position);
        if (partEnd == std::string_view::npos) {
            result.error = "unterminated part";
            result.parts.clear();
            return result;
        }
        Part part;
        size_t dataStart;
        // A blank line right away means the part has no headers.
        if (body.substr(position, 2) == "\r\n") {
            dataStart = position + 2; // a part without headers
        } else if (headersEnd == std::string_view::npos || headersEnd > partEnd) {
            result.error = "part headers are not terminated";
            result.parts.clear();
            return result;
        } else {
            std::string_view headers = body.substr(position, headersEnd - position);
            size_t lineStart = 0;
            // Using <= still reads a last line that has no CR LF. Stepping 2 past it moves
            // lineStart beyond the size and ends the loop.
            while (lineStart <= headers.size()) {
                size_t lineEnd = headers.find("\r\n", lineStart);
                if (lineEnd == std::string_view::npos) {
                    lineEnd = headers.size();
                }
                std::string_view line = headers.substr(lineStart, lineEnd - lineStart);
                size_t colon = line.find(':');
                if (colon != std::string_view::npos) {
                    // Header names are matched without regard to case. A repeated header
                    // overwrites the earlier one, and a line without a colon is ignored.
                    std::string name = HeaderText::lower(HeaderText::trim(line.substr(0, colon)));
                    std::string_view value = HeaderText::trim(line.substr(colon + 1));
                    if (name == "content-disposition") {
                        part.name = parameter(value, "name");
                        // When there is no filename parameter, fileName stays empty.
                        part.fileName = parameter(value, "filename");
                    } else if (name == "content-type") {
                        part.contentType = std::string(value);
                    }
                }
                lineStart = lineEnd + 2;
            }
            dataStart = headersEnd + 4;
        }
        part.data = std::string(body.substr(dataStart, partEnd - dataStart));
        result.parts.push_back(std::move(part));
        // This moves to just after the next delimiter, where the loop checks for "--" or CR LF.
        position = partEnd + next.size();
    }
}

// Parts are searched in body order. The pointer stays valid only while the vector is not changed.
const Multipart::Part* Multipart::find(const std::vector<Part>& parts, std::string_view name) {
    for (const auto& part : parts) {
        if (part.name == name) {
            return &part;
        }
    }
    return nullptr;
}

} // namespace service
