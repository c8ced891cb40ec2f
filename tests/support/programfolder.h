#pragma once

#include "app/appstate.h"
#include "support/recordingservices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh program folder (with its own key file and legacy settings file) and recording
// services for every test; the program-wide state is reset afterwards.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ResetProgramState();
        ProgramState& app = App();
        app.ProgramFolder = dir.path() + QStringLiteral("/prog");
        app.PasswordKeyFile = dir.path() + QStringLiteral("/userdata/VelmoraQX/password.key");
        app.LegacySettingsFile = dir.path() + QStringLiteral("/userconfig/VelmoraQX/VelmoraQX.ini");
        app.Services = &services;
        QDir().mkpath(app.ProgramFolder);
    }
    void TearDown() override { ResetProgramState(); }

    QString path(const QString& name) const { return ProgramFile(name); }

    QTemporaryDir dir;
    RecordingServices services;
};
