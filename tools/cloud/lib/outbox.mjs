// The mail the stand-in would have sent: confirmation and recovery messages, kept in memory and
// readable over loopback instead of being delivered.
const keptMails = 500;

export class Outbox {
  #mails = [];

  send(mail) {
    this.#mails.push({ ...mail, sentAt: new Date().toISOString() });
    if (this.#mails.length > keptMails) this.#mails.shift();
  }

  /** Every kept mail, oldest first, or only those to one address. */
  list(to) {
    const address = typeof to === "string" ? to.trim().toLowerCase() : "";
    return this.#mails.filter((mail) => address === "" || mail.to === address).map((mail) => ({ ...mail }));
  }
}
