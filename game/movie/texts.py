"""The words of the game: weapon names, descriptions, tutorial captions and
home messages, written for this game; weapons are named by their kind."""

WEAPONS = ["BLUNDERBUSS", "CAP-AND-BALL REVOLVER", "SINGLE-ACTION REVOLVER", "LEVER-ACTION RIFLE", "FLINTLOCK RIFLE",
           "COACH GUN"]

DESCRIPTIONS = [
    "A short brass-barrelled caplock with a flared muzzle. Prime the cap, pour the powder, ram the ball, cock and fire.",
    "An open-top six-shooter loaded from the front: powder and ball in each chamber, pressed home with the lever, "
    "a cap on every nipple.",
    "A solid-frame revolver loaded one round at a time through its side gate; the ejector rod pushes the fired cases out.",
    "A rifle worked by its finger lever: load rounds through the side gate into the tube, swing the lever, fire.",
    "A long smoothbore with a flint lock: prime the pan, close the frizzen, load from the muzzle and let the flint strike.",
    "A side-by-side shotgun that breaks open on its hinge: two shells, two hammers, two triggers.",
]

# Per weapon, per page: the caption under the tutorial picture.
TUTORIALS = {
    "Blunderbuss": ["Pull the hammer back to full cock.", "Set a fresh cap on the nipple.",
                    "Draw the ramrod out from under the barrel.", "Pour powder down the muzzle from the horn.",
                    "Drop the ball in and ram it home.", "Squeeze the trigger."],
    "CoachGun": ["Push the lever and break the barrels open.", "Slide two shells into the chambers.",
                 "Swing the barrels shut.", "Or close them with a flick.", "Or close them with a quick swipe.",
                 "Pull back both hammers.", "Front trigger fires the right barrel, rear trigger the left.",
                 "Open the barrels to pull the spent shells."],
    "ColtNavy": ["Set the hammer at half cock so the cylinder turns.", "Fill a chamber with powder, then set a cap.",
                 "Seat a ball over the chamber.", "Turn the cylinder one chamber at a time.",
                 "Turn the next loaded chamber under the rammer.",
                 "Pull the loading lever down to press the ball home.", "Cock fully and fire."],
    "ColtSAA": ["Half cock and open the loading gate.", "Slide a round into the open chamber.",
                "Turn the cylinder to the next chamber.", "Close the gate.", "Cock the hammer and fire.",
                "Push the ejector rod to clear a fired case."],
    "Flintlock": ["Pull the cock back.", "Prime the pan, then close the frizzen over it.",
                  "Draw the ramrod out.", "Pour a charge down the barrel.", "Ram the patched ball home.",
                  "Fire: the flint strikes the frizzen and lights the pan."],
    "M1873": ["Tap the safety to free the action.", "Push rounds in through the side gate.",
              "Swing the lever down and back to chamber a round.", "Fire, then work the lever again."],
    "Menu": ["Tap the gear to open the options of the weapon.", "Switch options on, then see the second page."],
}

TIPS = ["Swipe the weapons to pick one, tap its picture to take it.", "The gear holds the options of every weapon.",
        "Watch the lamps: they tell what the weapon is ready for.", "Hold the device sideways; the game turns with it.",
        "Double tap the name of a weapon to rename it."]

PROMOTIONS = {"upgrade": "Get the full edition: every weapon, no adverts.", "facebook": "Follow the game's page.",
              "rate": "Enjoying it? Rate the game.", "twitter": "News of new weapons as they come.",
              "vuv": "Try our other game of old machines.", "tsarvik1": "More weapons: edition one.",
              "tsarvik2": "More weapons: edition two.", "marrowBanner": "From the same workshop: a new game.",
              "marrow": "Take a look at our newest game."}

HINTS = ["Tap the gear for the options.", "Tap HOW TO to learn\nthe weapons.", "Tap it to rename it.",
         "Swipe, or tap an arrow."]

POPUPS = {"rateAll": "Would you rate the game?", "crossPromoteMarrowAll": "Our newest game is out.",
          "crossPromoteSarvik1All": "Edition one has more weapons.", "crossPromoteSarvik2All": "Edition two has more weapons.",
          "upgradeCuriovaPopUp": "The full edition has every weapon."}

TITLE = "TRELBOW"
UPPERCASE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -"
