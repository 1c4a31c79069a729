/*
 * Defines the logging categories declared in Logging.h, each under the name that logging rules
 * match. A category used in code must be declared there and defined here.
 */
#include "core/Logging.h"

namespace vexlo {

Q_LOGGING_CATEGORY(lcCore, "vexlo.core")
Q_LOGGING_CATEGORY(lcSettings, "vexlo.settings")
Q_LOGGING_CATEGORY(lcLanguages, "vexlo.languages")
Q_LOGGING_CATEGORY(lcServices, "vexlo.services")
Q_LOGGING_CATEGORY(lcContent, "vexlo.content")
Q_LOGGING_CATEGORY(lcViews, "vexlo.views")
Q_LOGGING_CATEGORY(lcScreens, "vexlo.screens")
Q_LOGGING_CATEGORY(lcUi, "vexlo.ui")
Q_LOGGING_CATEGORY(lcPrompts, "vexlo.prompts")
Q_LOGGING_CATEGORY(lcGame, "vexlo.game")
Q_LOGGING_CATEGORY(lcEditor, "vexlo.editor")
Q_LOGGING_CATEGORY(lcMenu, "vexlo.menu")
Q_LOGGING_CATEGORY(lcApp, "vexlo.app")

} // namespace vexlo
