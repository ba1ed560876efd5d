// What keymap prints with --json: one document that names its format and the
// release that wrote it, and holds the report as "result".
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace kmtest {

// The report of a --json run's output; a failure when the output is no such document.
inline nlohmann::json JsonResult(const std::string& out)
{
    const nlohmann::json document = nlohmann::json::parse(out, nullptr, false);
    EXPECT_TRUE(document.is_object()) << out;
    if (!document.is_object()) {
        return nlohmann::json();
    }
    EXPECT_EQ(document.value("format", ""), "keymap-result/1") << out;
    EXPECT_EQ(document.value("keymap", ""), KM_VERSION) << out;
    EXPECT_FALSE(document.contains("error")) << out;
    return document.value("result", nlohmann::json());
}

}  // namespace kmtest
