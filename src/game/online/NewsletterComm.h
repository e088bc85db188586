// The newsletter sign-up: the player's address, escaped into the edition's post text, handed to the
// shared queue and left there. The edition's build keys name the host, the path and the text
// (EMAIL_SERVER, EMAIL_FILE, EMAIL_POST_STRING with one "%s"), and whether it is sent once as it is
// or scrambled with three tries (REDUNDANT_EMAIL_POST).
#pragma once

// True when the queue took the sign-up for email; false for an empty address or one whose escaped
// form does not fit.
bool Newsletter_Post(const char* email);
