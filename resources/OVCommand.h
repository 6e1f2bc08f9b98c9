#pragma once

// The numbered commands that buttons, soft keys and the program itself send to the
// controller. Only Exit, Upgrade and SubscriptionInfo had names in the handset build
// (IDM_EXIT, IDM_UPGRADE, IDM_SUBSCRIPTION_INFO); the rest are named after what they do.
namespace OVCommand {
constexpr int First = 40000;
constexpr int Exit = 40000;
constexpr int Back = 40001;
constexpr int CancelTwoLevels = 40002;
constexpr int SignIn = 40003;
constexpr int ShowCreateAccount = 40004;
constexpr int ShowTerms = 40005;
constexpr int CreateAccount = 40006;
constexpr int ShowSettings = 40007;
constexpr int SignOut = 40008;
constexpr int ShowCategories = 40009;
constexpr int ShowCategoriesReplacingMessage = 40010;
constexpr int SignInAgain = 40011;
// Three ways to sign out at once (no progress screen), one per message that offers it:
// the two free-listening limits and a failed token while playing.
constexpr int SignOutAfterTrackLimit = 40012;
constexpr int SignOutAfterTimeLimit = 40013;
constexpr int Pause = 40014;
constexpr int Resume = 40015;
constexpr int Skip = 40016;
constexpr int RateNeutral = 40017;
constexpr int Like = 40018;
constexpr int Dislike = 40019; // rates neutral, as 40017 does
constexpr int ShowBan = 40020;
constexpr int BanTrack = 40021;
constexpr int BanArtist = 40022;
constexpr int RefreshRating = 40023;
constexpr int ShowTrackInfo = 40024;
constexpr int Nothing = 40025;
constexpr int CheckForUpdates = 40026;
constexpr int Update = 40027;
constexpr int SkipUpdate = 40028;
constexpr int Upgrade = 40029;
constexpr int ExplicitOn = 40030;
constexpr int ExplicitOff = 40031;
constexpr int Search = 40032;
constexpr int CloseAndRefreshToken = 40033;
constexpr int RefreshToken = 40034;
constexpr int SignOutAfterTokenFailure = 40035;
constexpr int SubscriptionInfo = 40036;
constexpr int UploadLog = 40037;
constexpr int Last = 40037;
} // namespace OVCommand
