// Who can read a reinstall note, in the words the notes dialog uses: the notes are sealed on this
// computer, and reach the cloud only sealed with the account's own key, which the maker never holds.

export function notePrivacyText(signedIn: boolean, cloudNotesReady: boolean): string {
  if (!signedIn) return "Sealed and kept on this computer only.";
  if (!cloudNotesReady) return "Sealed and kept on this computer only until cloud notes are unlocked.";
  return "Sealed on this computer and in your cloud account: only you can open it, on computers where you sign in.";
}
