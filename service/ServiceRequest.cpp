/*
 * Looks up values on a parsed request and sets a response's status, content type and body in one
 * call. An absent parameter or header yields an empty string; hasParam and hasHeader tell the two
 * apart.
 */
#include "service/ServiceRequest.h"

namespace service {

std::string ServiceRequest::param(const std::string& key) const {
    auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

// Compares exactly, so callers must pass the lower-case name. The first match in arrival order
// wins.
std::string ServiceRequest::header(const std::string& lowerCaseName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerCaseName) {
            return value;
        }
    }
    return {};
}

bool ServiceRequest::hasHeader(const std::string& lowerCaseName) const {
    for (const auto& entry : headers) {
        if (entry.first == lowerCaseName) {
            return true;
        }
    }
    return false;
}

void ServiceResponse::setXml(std::string xml, int httpStatus) {
    status = httpStatus;
    contentType = "text/xml; charset=utf-8";
    body = std::move(xml);
}

void ServiceResponse::setText(std::string text, const std::string& type, int httpStatus) {
    status = httpStatus;
    contentType = type;
    body = std::move(text);
}

} // namespace service
