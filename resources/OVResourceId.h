#pragma once

// Resource numbers: pictures (PNG 145-200, GIF 192), HTML templates and style sheet
// (193-196), string-table entries (1-12) and soft-key bars (131-144).
namespace OVResourceId {
// Pictures.
constexpr int ScreenTop = 145;
constexpr int LogoLarge = 146;
constexpr int LogoMedium = 147;
constexpr int LogoSmall = 148;
constexpr int ButtonLook = 149; // first of the three-part button looks 149-160
constexpr int EditFrame = 161;
constexpr int ListRow = 162;
constexpr int ListRowSelected = 163;
constexpr int RowArrow = 164;
constexpr int CategoryRecentlyPlayed = 165;
constexpr int CategoryFavorites = 166;
constexpr int CategorySpotlight = 167;
constexpr int CategoryCustom = 168;
constexpr int CategoryTop = 169;
constexpr int CategoryOther = 170;
constexpr int StationPlaceholder = 171;
constexpr int CoverPlaceholder = 172;
constexpr int ButtonBar = 173;
constexpr int ControlPressed = 174;
constexpr int Play = 175;
constexpr int Pause = 176;
constexpr int Skip = 177;
constexpr int SkipWithCount = 178;
constexpr int Like = 179;
constexpr int LikeOn = 180;
constexpr int Dislike = 181;
constexpr int DislikeOn = 182;
constexpr int UpgradeButton = 183;
constexpr int UpgradeButtonPressed = 184;
constexpr int TrackInfoButton = 185;
constexpr int TrackInfoButtonPressed = 186;
constexpr int Check = 187;
constexpr int Cross = 188;
constexpr int ProgressTrack = 189;
constexpr int ProgressFill = 190;
constexpr int ButtonBarStrip = 191;
constexpr int BusyAnimation = 192; // GIF
constexpr int Separator = 197;
constexpr int SearchIcon = 198;
constexpr int SongIcon = 199;
constexpr int ArtistIcon = 200;

// HTML templates and their style sheet.
constexpr int LyricsTemplate = 193;
constexpr int AlbumTemplate = 194;
constexpr int ArtistTemplate = 195;
constexpr int StyleSheet = 196;

// String table.
constexpr int StrOrvellaRadio = 1;
constexpr int StrOrvella = 2;
constexpr int StrExit = 3;
constexpr int StrSignIn = 4;
constexpr int StrCreateAccount = 5;
constexpr int StrSettings = 6;
constexpr int StrBack = 7;
constexpr int StrCancel = 8;
constexpr int StrTryAgain = 9;
constexpr int StrNowPlaying = 10;
constexpr int StrStations = 11;
constexpr int StrChooseStation = 12;

// Soft-key bars (left key, right key).
constexpr int BarExit = 131;                  // Exit
constexpr int BarBack = 132;                  // Back
constexpr int BarCreateCancel = 133;          // Create Account, Cancel
constexpr int BarSignInCreate = 134;          // Sign In, Create Account
constexpr int BarBackSettings = 135;          // Back, Settings
constexpr int BarTryAgainCancel = 136;        // Try Again, Cancel (two levels)
constexpr int BarNowPlayingSettings = 137;    // Now Playing, Settings
constexpr int BarStationsSettings = 138;      // Stations, Settings
constexpr int BarChooseStationSettings = 139; // Choose Station, Settings
constexpr int BarSignInAgainSettings = 140;
constexpr int BarSignInTrackLimit = 141;
constexpr int BarSignInTimeLimit = 142;
constexpr int BarCancelRatingSettings = 143;
constexpr int BarSignInTokenSettings = 144;
} // namespace OVResourceId
