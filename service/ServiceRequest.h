#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace service {

// Which of the four service hosts a request was addressed to.
enum class ServiceHost { Www, Store, Images, Mobile, Other };

// One request as the handlers see it, independent of the HTTP library. Header names are
// kept in lower case so that lookups ignore the case the client chose.
struct ServiceRequest {
    std::string method;
    std::string scheme; // "http" or "https"
    ServiceHost host = ServiceHost::Other;
    std::string hostName; // the Host header without any port
    std::string path;     // decoded path without the leading "/" and without the query
    std::string target;   // the request target exactly as sent (path and query)
    std::multimap<std::string, std::string> query;
    std::vector<std::pair<std::string, std::string>> headers; // in arrival order, names lower case
    std::string body;
    std::string remoteAddress;

    bool hasParam(const std::string& key) const { return query.count(key) > 0; }
    std::string param(const std::string& key) const;
    std::string header(const std::string& lowerCaseName) const;
    bool hasHeader(const std::string& lowerCaseName) const;
};

// The answer a handler builds. `drop` makes the server break the connection after the
// status line instead of delivering the body.
struct ServiceResponse {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool drop = false;

    void setXml(std::string xml, int httpStatus = 200);
    void setText(std::string text, const std::string& type, int httpStatus = 200);
};

} // namespace service
