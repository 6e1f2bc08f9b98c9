#pragma once

#include "service/SimpleXml.h"
#include "tests/support/ServiceProcess.h"

#include <string>
#include <vector>

typedef void CURL;

namespace servicetest {

// A libcurl client that reaches the service the way the radio client does: by host name
// through the connect-to entries, trusting the service's development CA, with a cookie
// store. One easy handle, so cookies and connections persist between requests.
class ServiceTestClient {
public:
    struct Response {
        int curlCode = 0;
        long status = 0;
        std::string body;
        std::vector<std::string> headers;
        std::string header(const std::string& name) const;
        std::vector<service::SimpleXml::Element> xml() const; // empty when not XML
        std::string attribute(const std::string& element, const std::string& name) const;
        std::string text(const std::string& element) const;
    };

    explicit ServiceTestClient(const testsupport::ServiceProcess& service);
    ~ServiceTestClient();
    ServiceTestClient(const ServiceTestClient&) = delete;
    ServiceTestClient& operator=(const ServiceTestClient&) = delete;

    // "http(s)://" + prefix + domain + "/" + path.
    std::string url(const std::string& prefix, const std::string& path, bool https = false) const;

    Response get(const std::string& url, std::vector<std::string> headers = {},
                 const std::string& range = {});
    Response post(const std::string& url, const std::string& body,
                  std::vector<std::string> headers = {});

    // Signs in and fetches a token; returns the account id ("" on failure).
    std::string signIn(const std::string& user, const std::string& password);
    const std::string& token() const { return currentToken; }
    void setToken(std::string token) { currentToken = std::move(token); }
    // The authorisation header line the client sends once it has a token.
    std::vector<std::string> auth() const;
    std::string cookie(const std::string& name) const;

private:
    Response perform(const std::string& method, const std::string& url, const std::string& body,
                     const std::vector<std::string>& headers, const std::string& range);

    const testsupport::ServiceProcess& service;
    CURL* curl = nullptr;
    std::string currentToken;
};

} // namespace servicetest
