/*
 * Lays out a starter game folder from texts compiled into the program. A constant table pairs each
 * relative path with the full text of its file; NewGame first checks that the target is missing or
 * an empty folder, then walks the table in order, hands each pair to WriteText and collects the
 * paths for its caller. A new file therefore needs just a new table entry. The texts also lean on
 * one another: the entry script requires "game/hello" by path, and the greeting script asks for
 * the key Game_Welcome, which the language texts define, so a rename has to be made in both
 * places.
 */
#include "apps/shell/NewGame.h"

#include <fmt/format.h>

#include <utility>

#include "apps/shell/DemoContent.h"

namespace t7demo {
namespace {

// The files of a new game, path -> text. Each is meant to be read and changed by whoever
// makes the game, so each says what it is for.
const std::vector<std::pair<const char*, const char*>>& Files() {
  // Raw literals keep quotes and backslashes as typed: the area map's \" reaches the file with its
  // backslash, which makes its "config" value a JSON string that itself holds JSON. A raw literal
  // ends at the first closing parenthesis followed directly by a double quote, so a JSON value
  // such as "Update (beta)" would cut the text short unless the literal gets its own delimiter.
  // Text starts right after the opening parenthesis, so files begin without a blank line. The
  // "[game] " written by the greeting script must stay equal to kGamePrefix in DevRun.h, or its
  // lines drop out of the summary.
  static const std::vector<std::pair<const char*, const char*>> files = {
      {"README.md", R"(# A new game

Boot it through a local CDN, resource host and login and game servers, with a real hot
update (the first run downloads every bundle, later runs only what changed):

    t7 dev .

What is where:

- `entrance.json`: the entry configuration the packaged game starts from (`@HTTP_HOST@`
  becomes the local web front end).
- `launch/`: what the launch window needs before any update: its UI package
  (`Loading/ui/EntranceLoading.json`), effect templates (`Loading/effect/`) and the default
  font's code points (`Fonts/`).
- `content/`: a `t7 pack` content folder. `bundles/Lua/core/entrance.lua.txt` is the entry
  script `core/entrance`; `bundles/Lua/game/` holds the rest. `languages/texts.json` holds
  every text in every language: its `launch` texts form the launch window's table, all of
  them the full tables. `cdn/` holds the documents the launch reads: the client
  configuration, the area map, the login server and the server list of each area.
- `.t7/`: made by `t7 dev` (the packed game, the served tree, the signing key, the
  persistent data); delete it to start afresh.
)"},
      {"entrance.json", R"({
  "selectIndex": 0,
  "applicationVersion": "1.0.0",
  "configs": [
    {
      "Name": "development",
      "DefaultLanguage": "en",
      "DefaultVoiceLanguage": "en",
      "PHPUrls": ["@HTTP_HOST@"],
      "APIUrls": ["@HTTP_HOST@"],
      "ChannelId": "1000",
      "GameId": "newgame",
      "Version": "dev-1",
      "RuntimeEnvironment": "pc",
      "BuildType": "Develop",
      "AssetLoadMode": "AssetBundle"
    }
  ]
}
)"},
      {"content/bundles/Lua/core/entrance.lua.txt", R"(-- The entry script: the launch runs it once the installed content is current, so what
-- it requires comes from the newest bundles.
local hello = require("game/hello")
hello.run()
)"},
      {"content/bundles/Lua/game/hello.lua.txt", R"(-- Greets the player in the chosen language, closes the launch window and quits. Lines
-- logged with the prefix "[game] " are shown by t7 dev.
local Language = T7Framework.ForScreen.Language

local hello = {}

function hello.run()
  -- The launch may have left its small table open; the game reads the full one.
  Language.Init()
  Engine.Debug.Log("[game] " .. Language.Format("Game_Welcome", "player"))
  Engine.Debug.Log("[game] language " .. Language.GetLanguageTypeString())
  local window = T7Framework.EntranceLoading
  if window and window.Close then window.Close() end
  Engine.Application.Quit(0)
end

return hello
)"},
      {"content/languages/version.txt", "1\n"},
      {"content/languages/texts.json", R"({
  "languages": ["en", "de"],
  "launch": {
    "Common_Title_Tips": {"en": "Notice", "de": "Hinweis"},
    "Common_Txt_RemoteProblem": {"en": "No connection to the server. Try again?", "de": "Keine Verbindung zum Server. Erneut versuchen?"},
    "Common_Txt_Hotfix": {"en": "An update of {0} MB is ready. Download it now?", "de": "Ein Update von {0} MB ist bereit. Jetzt laden?"},
    "Tips_DownFailure": {"en": "The language files could not be downloaded ({0}). Try again?", "de": "Die Sprachdateien konnten nicht geladen werden ({0}). Erneut versuchen?"},
    "Txt_ResDownloadFailure": {"en": "The game files could not be downloaded. Try again?", "de": "Die Spieldateien konnten nicht geladen werden. Erneut versuchen?"},
    "Set_Btn_Refinement": {"en": "Repair", "de": "Reparieren"},
    "Set_Btn_CustomService": {"en": "Help", "de": "Hilfe"},
    "Btn_Repair": {"en": "Repair", "de": "Reparatur"},
    "Common_Repair": {"en": "Check the downloaded files and repair damaged ones?", "de": "Geladene Dateien prüfen und beschädigte reparieren?"},
    "Common_Txt_FixOK": {"en": "Repaired. Please start the game again.", "de": "Repariert. Bitte das Spiel neu starten."},
    "Common_Btn_Update": {"en": "Update", "de": "Aktualisieren"},
    "Common_Btn_Cancel": {"en": "Cancel", "de": "Abbrechen"},
    "Common_Btn_Confirm": {"en": "OK", "de": "OK"},
    "Txt_Tips_J": {"en": "You can update later.", "de": "Du kannst später aktualisieren."},
    "Notice_Title_Btn4": {"en": "Later", "de": "Später"},
    "Notice_Title_Btn3": {"en": "Update", "de": "Aktualisieren"},
    "Notice_Title_Updatereward": {"en": "A new version is available.", "de": "Eine neue Version ist verfügbar."},
    "Notice_Title_tipsUpdate": {"en": "New version", "de": "Neue Version"},
    "TipsLogIn_01": {"en": "Loading...", "de": "Laden..."},
    "TipsLogIn_02": {"en": "Only changed files are downloaded.", "de": "Nur geänderte Dateien werden geladen."},
    "TipsLogIn_03": {"en": "Almost there.", "de": "Gleich geht es los."},
    "TipsLogIn_04": {"en": "Loading...", "de": "Laden..."},
    "TipsLogIn_05": {"en": "Loading...", "de": "Laden..."},
    "TipsLogIn_06": {"en": "Loading...", "de": "Laden..."},
    "TipsLogIn_07": {"en": "Loading...", "de": "Laden..."},
    "TipsLogIn_08": {"en": "Loading...", "de": "Laden..."},
    "TipsLogIn_09": {"en": "Loading...", "de": "Laden..."},
    "TipsLogIn_10": {"en": "Loading...", "de": "Laden..."}
  },
  "game": {
    "Game_Welcome": {"en": "Welcome, {0}!", "de": "Willkommen, {0}!"}
  }
}
)"},
      {"content/cdn/client_config/common/1.0.1000/pc/1.json", R"({"config": {
  "platformId": 7,
  "clientUpdateType": 2,
  "newClientVersion": "1.0.0",
  "newClientUpdateUrl": "http://@HTTP_HOST@/store",
  "gameUpdatePath": "1",
  "resUpdateCDNUrlRootList": "http://@HTTP_HOST@/res",
  "resUpdateRawUrlRootList": "http://@HTTP_HOST@/res",
  "language_res": "1"
}}
)"},
      {"content/cdn/area_map/7/1.json", R"({"config": "{\"Main\":\"1\",\"default\":\"1\"}"}
)"},
      {"content/cdn/login_server/7/1/1.json", R"({"config": {
  "loginServerIp": "@LS_HOST@",
  "loginServerPort": "@LS_PORT@",
  "loopLSIpList": "@LS_HOST@",
  "loopLSPortList": "@LS_PORT@",
  "loopLSDelayTimeList": "1;2;4",
  "callback_id": "main"
}}
)"},
      {"content/cdn/server_list/7/1/1.json", R"({"config": [
  {"serverId": 1, "usTypeId": 1, "serverName": "First", "onlineState": 0, "showState": 1, "startDate": "2026-01-01"}
]}
)"},
      {"launch/Fonts/MinionPro-Regular.json", R"({"name": "default", "ranges": [[32, 126], [160, 383], [8192, 8303]]}
)"},
      {"launch/Loading/effect/9011.prefab.json", R"({"name": "backdrop", "layer": 5, "tag": "Untagged", "children": [{"name": "sky", "position": [0, 0, 10]}]}
)"},
      {"launch/Loading/effect/9012.prefab.json", R"({"name": "glow", "layer": 5, "tag": "Untagged", "children": [{"name": "halo", "position": [0, 0, 0]}]}
)"},
      {"launch/Loading/ui/EntranceLoading.json", R"({
  "name": "EntranceLoading",
  "id": "load",
  "dependencies": [],
  "components": {
    "Button": {
      "extension": "button", "size": [150, 50],
      "children": [
        {"type": "graph", "name": "bg", "size": [150, 50], "color": "#2F6F4F"},
        {"type": "text", "name": "title", "size": [150, 50], "fontSize": 20, "color": "#FFFFFF", "align": "center", "valign": "middle"}
      ]
    },
    "Label": {
      "extension": "label", "size": [500, 44],
      "children": [
        {"type": "text", "name": "title", "size": [500, 44], "fontSize": 26, "color": "#FFFFFF", "align": "center", "valign": "middle"}
      ]
    },
    "Bar": {
      "extension": "progressBar", "size": [1000, 20], "min": 0, "max": 100, "value": 0,
      "children": [
        {"type": "graph", "name": "bg", "size": [1000, 20], "color": "#202020"},
        {"type": "graph", "name": "bar", "size": [1000, 20], "color": "#3FA34D"},
        {"type": "text", "name": "title", "size": [1000, 20], "fontSize": 14, "color": "#FFFFFF", "align": "center", "valign": "middle"}
      ]
    },
    "EntranceLoading": {
      "size": [1280, 720],
      "controllers": [{"name": "langCtrl", "pages": ["all", "ru"], "selected": 0}],
      "children": [
        {"type": "graph", "name": "bg", "size": [1280, 720], "color": "#101820"},
        {"type": "graph", "name": "sfx29012", "xy": [340, 120], "size": [600, 360]},
        {"type": "graph", "name": "sfx29011", "xy": [340, 120], "size": [600, 360]},
        {"type": "graph", "name": "n11", "xy": [540, 360], "size": [200, 6], "color": "#FFFFFF"},
        {"type": "text", "name": "progressTxt", "xy": [140, 590], "size": [1000, 26], "fontSize": 16, "color": "#C0C0C0", "align": "right", "visible": false},
        {"type": "progressBar", "name": "processBar", "src": "Bar", "xy": [140, 620]},
        {"type": "text", "name": "tipsTxt", "xy": [140, 652], "size": [1000, 30], "fontSize": 16, "color": "#C0C0C0", "align": "center"},
        {"type": "button", "name": "btnRepair", "src": "Button", "xy": [1110, 20]},
        {"type": "button", "name": "btnAiHelper", "src": "Button", "xy": [1110, 84]}
      ]
    },
    "RecommendedUpdate": {
      "size": [1280, 720],
      "controllers": [{"name": "ctrType", "pages": ["forced", "recommended"], "selected": 0}],
      "children": [
        {"type": "graph", "name": "mask", "size": [1280, 720], "color": "#000000A0"},
        {"type": "richtext", "name": "titleText", "xy": [340, 160], "size": [600, 44], "fontSize": 28, "color": "#FFFFFF", "align": "center"},
        {"type": "component", "name": "content", "xy": [340, 220], "size": [600, 180],
         "children": [{"type": "text", "name": "txtContent", "size": [600, 180], "fontSize": 18, "color": "#FFFFFF"}]},
        {"type": "richtext", "name": "txtTips", "xy": [340, 410], "size": [600, 30], "fontSize": 16, "color": "#A0E0A0", "align": "center"},
        {"type": "text", "name": "txtCloseTip", "xy": [340, 446], "size": [600, 26], "fontSize": 14, "color": "#C0C0C0", "align": "center",
         "gears": {"display": {"controller": "ctrType", "pages": ["recommended"]}}},
        {"type": "label", "name": "btnLater", "src": "Label", "xy": [390, 490],
         "gears": {"display": {"controller": "ctrType", "pages": ["recommended"]}}},
        {"type": "label", "name": "btnGoto", "src": "Label", "xy": [390, 550]}
      ]
    },
    "CommonComfirm": {
      "size": [1280, 720],
      "controllers": [
        {"name": "sizeCtrl", "pages": ["small", "medium", "large"], "selected": 1},
        {"name": "btnNum", "pages": ["one", "two"], "selected": 1},
        {"name": "maskClick", "pages": ["pass", "block"], "selected": 0}
      ],
      "children": [
        {"type": "graph", "name": "mask", "size": [1280, 720], "color": "#00000090",
         "gears": {"display": {"controller": "maskClick", "pages": ["block"]}}},
        {"type": "graph", "name": "frame", "xy": [340, 180], "size": [600, 340], "color": "#243040"},
        {"type": "label", "name": "txtTitle", "src": "Label", "xy": [390, 196]},
        {"type": "text", "name": "txtContent", "xy": [370, 250], "size": [540, 170], "fontSize": 18, "color": "#FFFFFF", "align": "center", "valign": "middle"},
        {"type": "button", "name": "btnConfirm1", "src": "Button", "xy": [450, 440],
         "gears": {"display": {"controller": "btnNum", "pages": ["two"]}}},
        {"type": "button", "name": "btnConfirm2", "src": "Button", "xy": [680, 440],
         "gears": {"xy": {"controller": "btnNum", "pages": {"one": [565, 440]}}}}
      ]
    }
  }
}
)"},
  };
  // The table is built on the first call and lives until the program ends, so the reference stays
  // valid for callers and later calls reuse the same table. The pairs hold plain pointers to
  // string literals; an entry built from a temporary std::string would leave a dangling pointer
  // here.
  return files;
}

}  // namespace

// The checks come before the first write, so a refused folder is left exactly as it was. Running
// this twice on the same folder throws the second time, because the first run's files make it
// non-empty; that keeps a game somebody has already changed from being overwritten by the starter
// texts.
std::vector<std::string> NewGame(const fs::path& dir) {
  std::error_code ec;
  // symlink_status looks at the path itself and does not follow a link. A link whose target is
  // gone therefore counts as existing and is turned down by the folder test below, whereas a plain
  // exists(dir) would report it as missing and let the writes begin. A path that is simply missing
  // skips the whole block. The error_code overloads report problems without throwing
  // filesystem_error, so the refusals worded here are DemoErrors.
  if (fs::exists(fs::symlink_status(dir, ec))) {
    // This test follows links, so a link to a real folder is accepted, while a regular file or a
    // broken link is refused. It has to come before the is_empty test: for a regular file is_empty
    // asks whether its size is zero, so a zero-byte file would otherwise pass as an empty folder.
    if (!fs::is_directory(dir, ec)) throw DemoError(dir.string() + ": exists and is not a folder");
    // Hidden entries count too: a folder that holds nothing but .git is refused. If the folder
    // cannot be listed, is_empty returns false and sets ec, so an unreadable folder ends in this
    // same error and no write is tried.
    if (!fs::is_empty(dir, ec))
      throw DemoError(dir.string() + ": is not empty; t7 new writes a game only into a missing or empty folder");
  }
  // Holds the table's relative paths, in table order, not the joined ones. If WriteText throws,
  // this list is lost with the call while files written before it stay on disk, so another try
  // needs the folder cleared first.
  std::vector<std::string> written;
  for (auto& [path, text] : Files()) {
    // With dir "mygame", the path "content/cdn/area_map/7/1.json" gives
    // "mygame/content/cdn/area_map/7/1.json". Table paths must stay relative, since joining an
    // absolute path with operator/ discards dir and would write outside the game folder. No folder
    // is created in this function, neither dir nor subfolders such as launch/Loading/ui; that is
    // left to WriteText. Placeholders such as @HTTP_HOST@ are passed on unreplaced, because the
    // servers' addresses belong to a later run and not to the game's sources.
    WriteText(dir / path, text);
    // Added after the write has returned, so a path in the list stands for a finished WriteText
    // call. The string is a copy, independent of the table.
    written.emplace_back(path);
  }
  return written;
}

}  // namespace t7demo
