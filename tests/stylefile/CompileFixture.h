#pragma once
// A fresh world for each compile test: a folder of its own with an empty
// temporary folder (TMPDIR points there), an output folder, small component
// files made on demand, and the effect table back at its start values.

#include "StyleReadback.h"
#include "effects/EffectTable.h"
#include "platform/Resources.h"
#include "cfb/Storage.h"
#include "platform/testing/TestHooks.h"
#include "stylefile/StyleCompiler.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class CompileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        std::filesystem::create_directory(tempDir());
        std::filesystem::create_directory(outDir());
        const char* old = std::getenv("TMPDIR");
        m_hadTmpdir = old != nullptr;
        m_oldTmpdir = m_hadTmpdir ? old : "";
        setenv("TMPDIR", tempDir().c_str(), 1);
        effects::EffectTableRestoreDefaults();
    }

    void TearDown() override {
        if (m_hadTmpdir)
            setenv("TMPDIR", m_oldTmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        cfb::SetStorageFaultHook({});
        platform::SetResourceFilter({});
        effects::EffectTableRestoreDefaults();
    }

    std::string root() const { return m_dir.path().toStdString(); }
    std::string tempDir() const { return root() + "/tmp"; }
    std::string outDir() const { return root() + "/out"; }
    std::string output() const { return outDir() + "/blue.style"; }

    // A component file `name` holding `bytes`; returns its path.
    std::string component(const std::string& name, const std::string& bytes) const {
        const std::string path = root() + "/" + name;
        EXPECT_TRUE(testing_cfb::WriteWholeFile(path, bytes));
        return path;
    }

    // Every effect's picture is a small file of its own ("picture <index>").
    void useFilePictures() {
        for (int i = 0; i < effects::EFFECT_COUNT; ++i)
            effects::EffectSetFileName(
                i, component("effect" + std::to_string(i) + ".bmp", picture(i)).c_str());
    }
    static std::string picture(int index) { return "BM picture " + std::to_string(index); }

    // Effects without any picture write "Info" only.
    void usePictureless() {
        for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
            effects::EffectFreeName(effects::EffectTable.fileName[i]);
            effects::EffectTable.fileName[i] = nullptr;
        }
    }

    // Names of what the folder holds.
    static std::vector<std::string> listing(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Bytes that compress, but not to nothing.
    static std::string pseudoText(std::size_t size, std::uint32_t seed) {
        static const char kLetters[] = "etaoin shrdlu,.\n";
        std::string bytes(size, '\0');
        for (char& c : bytes) {
            seed = seed * 1664525u + 1013904223u;
            c = kLetters[seed >> 28];
        }
        return bytes;
    }

private:
    QTemporaryDir m_dir;
    bool m_hadTmpdir = false;
    std::string m_oldTmpdir;
};
