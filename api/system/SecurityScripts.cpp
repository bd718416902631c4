// The script halves of Security, SecurityPanel and SecurityPrivilege:
// classes of string constants whose constructors only run their base's, and
// Security's natives.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/SecurityClass.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr TypeConstant kSandboxNames[] = {{"REMOTE", "remote"},
                                          {"LOCAL_WITH_FILE", "localWithFile"},
                                          {"LOCAL_WITH_NETWORK", "localWithNetwork"},
                                          {"LOCAL_TRUSTED", "localTrusted"},
                                          {"APPLICATION", "application"}};
constexpr TypeConstant kPanels[] = {{"DEFAULT", "default"},          {"PRIVACY", "privacy"},
                                    {"LOCAL_STORAGE", "localStorage"}, {"MICROPHONE", "microphone"},
                                    {"CAMERA", "camera"},             {"DISPLAY", "display"},
                                    {"SETTINGS_MANAGER", "settingsManager"}};
constexpr TypeConstant kPrivileges[] = {{"FILE", "file"},
                                        {"FILE_READ", "fileRead"},
                                        {"FILE_WRITE", "fileWrite"},
                                        {"FILE_APPSTORE", "fileAppstore"},
                                        {"FILE_PATHACCESS", "filePathAccess"},
                                        {"FILE_TEMP", "fileTemp"},
                                        {"FILE_WRITE_RESOURCE", "fileWriteResource"},
                                        {"HTTP_ALL", "httpAll"},
                                        {"HTML", "html"},
                                        {"WINDOW", "window"},
                                        {"SCREEN", "screen"}};

const ApiBindings kSecurityBindings{
    {
        native<&SecurityClass::allowDomain>(methods::zephyl_system_Security_static_allowDomain),
        native<&SecurityClass::allowInsecureDomain>(methods::zephyl_system_Security_static_allowInsecureDomain),
        native<&SecurityClass::loadPolicyFile>(methods::zephyl_system_Security_static_loadPolicyFile),
        native<&SecurityClass::sandboxType>(methods::zephyl_system_Security_static_sandboxType_get),
        native<&SecurityClass::pageDomain>(methods::zephyl_system_Security_static_pageDomain_get),
        native<&SecurityClass::exactSettings>(methods::zephyl_system_Security_static_exactSettings_get),
        native<&SecurityClass::setExactSettings>(methods::zephyl_system_Security_static_exactSettings_set),
        native<&SecurityClass::disableVm1Loading>(methods::zephyl_system_Security_static_disableVM1Loading_get),
        native<&SecurityClass::setDisableVm1Loading>(methods::zephyl_system_Security_static_disableVM1Loading_set),
        native<&SecurityClass::showSettings>(methods::zephyl_system_Security_static_showSettings),
        native<&SecurityClass::duplicateSandboxBridgeInputArguments>(
            methods::zephyl_system_Security_static_duplicateSandboxBridgeInputArguments),
        native<&SecurityClass::duplicateSandboxBridgeOutputArgument>(
            methods::zephyl_system_Security_static_duplicateSandboxBridgeOutputArgument),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_Security>>(methods::Security_as_init),
        compiled<&constantsClassInit<kSandboxNames, std::size(kSandboxNames)>>(methods::zephyl_system_Security_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_Security_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_SecurityPanel>>(methods::SecurityPanel_as_init),
        compiled<&constantsClassInit<kPanels, std::size(kPanels)>>(methods::zephyl_system_SecurityPanel_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_SecurityPanel_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_SecurityPrivilege>>(methods::SecurityPrivilege_as_init),
        compiled<&constantsClassInit<kPrivileges, std::size(kPrivileges)>>(
            methods::zephyl_system_SecurityPrivilege_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_SecurityPrivilege_iinit),
    },
    {}};

} // namespace

} // namespace coreplayer::api
