#pragma once

// Calls to the designer's HTTP interface as the page makes them, for the interface's tests.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "designer/DesignApi.h"

namespace wbforms_designer::test {

// From the page Page (a tab of its own, with undo of its own).
inline THttpResponse Post(TDesignApi& Api, const std::string& Path, const nlohmann::json& Body,
                          const std::string& Page = "") {
    return Api.Handle("POST", Path, Body.dump(), Page);
}

// The answer of a change that must succeed.
inline nlohmann::json PostOk(TDesignApi& Api, const std::string& Path, const nlohmann::json& Body,
                             const std::string& Page = "") {
    const THttpResponse response = Post(Api, Path, Body, Page);
    EXPECT_EQ(response.Status, 200) << response.Body;
    return nlohmann::json::parse(response.Body);
}

}  // namespace wbforms_designer::test
